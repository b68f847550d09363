#include "app/window/ShaderSources.h"

namespace window {
namespace {

// Per vertex: position, normal and a colour whose alpha says how much of the instance colour it takes
// (1 for surfaces painted in the material, 0 for fixed parts such as a worker's face).
// Per instance: the model matrix, the material colour and the reveal plane (normal, -dot(normal, point));
// a plane of (0, 0, 0, 1) keeps every fragment.
constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aVertexColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iPlane;

uniform mat4 uViewProjection;

out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec4 vPlane;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Rotation times scale: dividing by the squared axis lengths gives the inverse-transpose normal.
    mat3 m = mat3(model);
    vec3 axis2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(axis2, vec3(1e-8)));
    vWorld = world.xyz;
    vColor = vec4(mix(aVertexColor.rgb, iColor.rgb, aVertexColor.a), iColor.a);
    vPlane = iPlane;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kSceneFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec4 vPlane;

uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;

layout(location = 0) out vec4 fragColor;

void main() {
    // The reveal: only the positive side of the mask plane shows the material.
    if (dot(vPlane.xyz, vWorld) + vPlane.w < 0.0) discard;
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uLightDirection), 0.0);
    fragColor = vec4(vColor.rgb * (uAmbient + uLightColor * diffuse), vColor.a);
}
)";

}  // namespace

std::string GlslHeader(GlslFlavour flavour) {
    return flavour == GlslFlavour::Desktop330 ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
}

std::string ShaderSource(ShaderStage stage, GlslFlavour flavour) {
    return GlslHeader(flavour) + (stage == ShaderStage::SceneVertex ? kSceneVertex : kSceneFragment);
}

}  // namespace window
