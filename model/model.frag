// Model pixel program: grey shading lit from the eye with a highlight, tinted by the warm flash of
// a button after a song switch (1 elsewhere), and the texture of stage 0 when enabled.
// View space: the camera sits at the origin looking along +z.
uniform bool enable_tex;
uniform sampler2D tex;

in vec3 viewNormal;
in vec3 viewDirection;
in vec2 uv;
flat in vec3 tint;

out vec4 colour;

void main() {
    vec3 n = normalize(viewNormal);
    vec3 d = normalize(viewDirection);
    // The viewing axis (0, 0, 1) mirrored about n: a light at the eye.
    vec3 r = vec3(2.0 * n.z * n.x, 2.0 * n.z * n.y, 2.0 * n.z * n.z - 1.0);
    float highlight = pow(max(dot(r, d), 0.0), 50.0);
    float intensity = highlight + 0.2 - 0.8 * n.z;
    vec4 c = vec4(intensity * tint, intensity);
    if (enable_tex) c *= texture(tex, uv);
    colour = c;
}
