// Metaball vertex program: clip position, and the normal in view space for the pixel program.
// Row vectors: `v * m` is v times the matrix, as on the CPU side.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;

uniform mat4 mWorldView;
uniform mat4 mWorldViewProj;

out vec3 viewNormal; // not normalised: the pixel program does that after interpolation

void main() {
    gl_Position = vec4(position, 1.0) * mWorldViewProj;
    viewNormal = normal * mat3(mWorldView);
}
