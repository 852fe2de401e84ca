// Model vertex program: clip position, view-space normal and view direction.
// Matrices multiply row vectors (v * m); clip space is Direct3D's.
uniform mat4 mWorldViewProj;
uniform mat4 mWorldView;

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 3) in vec2 texcoord;

out vec3 viewNormal;
out vec3 viewDirection;
out vec2 uv;

void main() {
    gl_Position = vec4(position, 1.0) * mWorldViewProj;
    // Not normalised here: the pixel program normalises after interpolation.
    viewNormal = normal * mat3(mWorldView);
    // The four-component length; w is 1 with the matrices of the pass.
    vec4 q = vec4(position, 1.0) * mWorldView;
    viewDirection = q.xyz / length(q);
    uv = texcoord;
}
