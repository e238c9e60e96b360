// One direction of a separable Gaussian blur over a full-screen triangle.
#ifdef VERTEX
out vec2 v_TexCoord;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_TexCoord = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_TexCoord;
uniform sampler2D _Source;
uniform vec2 _Step;    // one texel along the blur direction
uniform float _Sigma;  // in texels
uniform int _Radius;   // taps on each side
out vec4 fragColor;
void main() {
    vec4 sum = texture(_Source, v_TexCoord);
    float total = 1.0;
    for (int i = 1; i <= _Radius; ++i) {
        float w = exp(-float(i * i) / (2.0 * _Sigma * _Sigma));
        sum += w * (texture(_Source, v_TexCoord + _Step * float(i)) + texture(_Source, v_TexCoord - _Step * float(i)));
        total += 2.0 * w;
    }
    fragColor = sum / total;
}
#endif
