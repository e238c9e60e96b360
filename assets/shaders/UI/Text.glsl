// Interface text: the glyph page holds coverage in its alpha; the text's
// colour comes per vertex. "_Inverted" blends the colour toward its inverse
// like the sprites, so texts follow the dark theme unless their material
// holds it at 0.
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
    float coverage = texture(_MainTex, v_TexCoord).a;
    vec3 rgb = mix(v_Color.rgb, vec3(1.0) - v_Color.rgb, clamp(_Inverted, 0.0, 1.0));
    float a = v_Color.a * coverage;
    fragColor = vec4(rgb * a, a);
}
#endif
