// The module the toolkit runs in: the full path of the program or plug-in file, which the hosting deliverable's
// entry sets at start-up; dialogs open documents that lie beside it. Until it is set, the running program's path.
#pragma once

#include <string>

const std::u16string& GetModuleFilePath();
void SetModuleFilePath(std::u16string path);
