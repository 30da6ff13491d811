// The scene file of the simulated camera (format in docs/picture.md).
#ifndef ISP_SCENE_FILE_H
#define ISP_SCENE_FILE_H

#include <string>

#include "Scene.h"

namespace isp_picture {

// False with "<path>: <reason>" when the file cannot be read or describes no
// scene the picture can draw.
bool loadSceneFile(const std::string& p_strPath, Scene& p_stScene, std::string& p_strError);

}  // namespace isp_picture

#endif
