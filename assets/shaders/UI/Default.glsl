// Interface pictures: the sprite shader's rules, for canvas images.
#ifdef VERTEX
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_TexCoord;
layout(location = 2) in vec4 a_Color;
uniform mat4 _ViewProj;
out vec2 v_TexCoord;
out vec4 v_Color;
void main() {
    v_TexCoord = a_TexCoord;
    v_Color = a_Color;
    gl_Position = _ViewProj * vec4(a_Position, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_TexCoord;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform float _Inverted;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_TexCoord) * vec4(v_Color.rgb * v_Color.a, v_Color.a);
    c.rgb = mix(c.rgb, vec3(c.a) - c.rgb, clamp(_Inverted, 0.0, 1.0));
    fragColor = c;
}
#endif
