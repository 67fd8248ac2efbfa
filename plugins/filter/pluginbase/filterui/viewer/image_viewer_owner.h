// What the image viewer asks of the window that holds it: the matte it shows and its answers for the context-menu
// commands. The window implements it and hands itself to the viewer, so the viewer needs no window code.
#pragma once

class CImageViewerOwner {
 public:
  virtual ~CImageViewerOwner() = default;
  // 0 none, 1 white matte, 2 black matte.
  virtual int GetMatteState() = 0;
  virtual bool IsCommandEnabled(int commandId) = 0;
  virtual bool IsCommandChecked(int commandId) = 0;
};
