// The menus' frosted backdrop: what has been drawn behind the panel, blurred
// ("_Size": the blur's standard deviation in pixels of a 960-pixel-high
// screen; the renderer prepares _BackdropTex), tinted by "_Color" (which
// arrives per vertex) and cut to the panel picture's shape.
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
uniform sampler2D _BackdropTex;
uniform vec2 _ScreenSize;
out vec4 fragColor;
void main() {
    vec3 behind = texture(_BackdropTex, gl_FragCoord.xy / _ScreenSize).rgb;
    float a = texture(_MainTex, v_TexCoord).a * v_Color.a;
    fragColor = vec4(behind * v_Color.rgb * a, a);
}
#endif
