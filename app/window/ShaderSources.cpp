#include "app/window/ShaderSources.h"

namespace window {
namespace {

// Per vertex: position, normal and a colour whose alpha says how much of the instance colour it takes
// (1 for surfaces painted in the material, 0 for fixed parts such as a worker's face).
// Per instance: the model matrix, the material colour and, for cut surfaces, the reveal plane
// (normal, -dot(normal, point)).
// Shapes are low-poly with flat faces, so lighting per vertex looks the same as per pixel and leaves the
// fragment stage (the cost on software rasterisers) almost nothing to do.
constexpr const char* kPlaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aVertexColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;

uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;

out vec4 vColor;

// Lights the vertex into vColor and returns its world position.
vec4 Place() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    // Rotation times scale: dividing by the squared axis lengths gives the inverse-transpose normal.
    mat3 m = mat3(model);
    vec3 axis2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(axis2, vec3(1e-8))));
    float diffuse = max(dot(n, uLightDirection), 0.0);
    vec3 base = mix(aVertexColor.rgb, iColor.rgb, aVertexColor.a);
    vColor = vec4(base * (uAmbient + uLightColor * diffuse), iColor.a);
    return model * vec4(aPosition, 1.0);
}
)";

constexpr const char* kPlainVertexMain = R"(
void main() {
    gl_Position = uViewProjection * Place();
}
)";

constexpr const char* kRevealVertexMain = R"(
layout(location = 8) in vec4 iPlane;

out float vReveal;

void main() {
    vec4 world = Place();
    // Distance to the reveal plane is affine in position, so it interpolates exactly.
    vReveal = dot(iPlane.xyz, world.xyz) + iPlane.w;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kPlainFragment = R"(
in vec4 vColor;

layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = vColor;
}
)";

// Only the positive side of the mask plane shows the material. Kept apart from the plain program because
// a fragment stage that may discard loses the early depth test.
constexpr const char* kRevealFragment = R"(
in vec4 vColor;
in float vReveal;

layout(location = 0) out vec4 fragColor;

void main() {
    if (vReveal < 0.0) discard;
    fragColor = vColor;
}
)";

}  // namespace

std::string GlslHeader(GlslFlavour flavour) {
    return flavour == GlslFlavour::Desktop330 ? "#version 330 core\n"
                                              : "#version 300 es\nprecision highp float;\n";
}

std::string ShaderSource(ShaderStage stage, GlslFlavour flavour) {
    switch (stage) {
        case ShaderStage::SceneVertex:
            return GlslHeader(flavour) + kPlaceVertex + kPlainVertexMain;
        case ShaderStage::SceneRevealVertex:
            return GlslHeader(flavour) + kPlaceVertex + kRevealVertexMain;
        case ShaderStage::SceneFragment:
            return GlslHeader(flavour) + kPlainFragment;
        case ShaderStage::SceneRevealFragment:
            break;
    }
    return GlslHeader(flavour) + kRevealFragment;
}

}  // namespace window
