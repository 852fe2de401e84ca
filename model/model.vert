// Model vertex program: clip position, view-space normal and view direction, and the tint of a
// button's flash after a song switch. The tint is one colour for a whole part: worked out here,
// once a vertex, rather than in the pixel program, where the software rasterizer would work it
// out for every pixel of every part, flashing or not.
// Matrices multiply row vectors (v * m); clip space is Direct3D's.
uniform mat4 mWorldViewProj;
uniform mat4 mWorldView;
uniform float song_switch; // 1.0 while the button flashes, else 0.0
uniform float switch_time; // 2 x seconds since the song switch

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 3) in vec2 texcoord;

out vec3 viewNormal;
out vec3 viewDirection;
out vec2 uv;
flat out vec3 tint;

void main() {
    gl_Position = vec4(position, 1.0) * mWorldViewProj;
    // Not normalised here: the pixel program normalises after interpolation.
    viewNormal = normal * mat3(mWorldView);
    // The four-component length; w is 1 with the matrices of the pass.
    vec4 q = vec4(position, 1.0) * mWorldView;
    viewDirection = q.xyz / length(q);
    uv = texcoord;
    tint = vec3(1.0);
    if (song_switch == 1.0) {
        // sigma e^(-8 sigma)
        float k = switch_time * exp2(-11.5415602 * switch_time);
        tint = vec3(1.0 + 4.0 * k, 1.0 - 2.0 * k, 1.0 - 6.0 * k);
    }
}
