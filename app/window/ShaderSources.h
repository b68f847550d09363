// GLSL of the scene renderer. One body per stage; the desktop and the ES builds differ only in the header.
#pragma once
#include <string>

namespace window {

/// Which GLSL dialect to produce.
enum class GlslFlavour { Desktop330, Es300 };

/// The programs' stages.
/// The programs' stages: plain surfaces, and surfaces cut by a reveal plane.
enum class ShaderStage { SceneVertex, SceneFragment, SceneRevealVertex, SceneRevealFragment };

/// The "#version" header (plus the default precision on ES).
std::string GlslHeader(GlslFlavour flavour);
/// The full source of a stage in a dialect.
std::string ShaderSource(ShaderStage stage, GlslFlavour flavour);

/// Vertex attribute slots shared by the renderer and the shaders.
enum ShaderAttribute : unsigned {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrVertexColor = 2,
    kAttrModel0 = 3,  // four columns: 3..6
    kAttrColor = 7,
    kAttrPlane = 8,
};

}  // namespace window
