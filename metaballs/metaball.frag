// Metaball pixel program: lighting, and a pattern painted from the view-space normal alone: red
// lines where a component of the rotated normal passes a multiple of 1/3, darker patches where
// the product of its components passes a multiple of 1/12, blue bands sweeping with time.
in vec3 viewNormal;

uniform float t;   // scene time, seconds
uniform mat4 mRot; // turns the line pattern

layout(location = 0) out vec4 colour;

bool onLine(float c) { return fract(abs(3.0 * c)) < 0.08; }

void main() {
    vec3 N = viewNormal / length(viewNormal);
    vec3 q = N * mat3(mRot);

    float lines = ((onLine(q.x) || onLine(q.y)) ? 1.0 : 0.0) + (onLine(q.z) ? 1.0 : 0.0);

    const vec3 L = vec3(0.276, -0.276, -0.92);
    float d = dot(L, N);
    float diffuse = 0.5 * d + 0.2; // not clamped
    float r = L.z - 2.0 * d * N.z; // z of L reflected about N
    float specular = pow(max(r, 0.0), 50.0);
    float base = diffuse + specular;

    float red = lines > 0.0 ? 2.0 * base : base;
    float green = base;
    float alpha = base;

    if (fract(abs(12.0 * q.x * q.y * q.z)) < 0.08) {
        red *= 0.7;
        green *= 0.7;
        alpha *= 0.7;
    }

    // The stripe angle wrapped to -pi..pi before its sine is taken.
    float a = 3.0 * (N.x + N.y + N.z) + t;
    a = fract(a * 0.159154937 + 0.5) * 6.28318548 - 3.14159274;
    float blue = abs(sin(a)) < 0.1 ? 2.0 * alpha : alpha;

    colour = vec4(red, green, blue, alpha); // the target clamps each channel to 0..1
}
