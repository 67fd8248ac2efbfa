// Image objects for the entry's tests: the real image class lives in a layer above, so the tests give the name
// their own small class with a path, and a host that makes, loads and deletes them and records what happened.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "standalone/entry/standalone_entry.h"

class CFileStandaloneImage {
 public:
  std::u16string path;
  bool pathSet = false;
};

class CFakeImageFiles : public CStandaloneEntryHost {
 public:
  // Every image made for a run is gone when the run is.
  ~CFakeImageFiles() override { EXPECT_EQ(deleted, created); }

  CFileStandaloneImage* CreateImage() override {
    ++created;
    return new CFileStandaloneImage;
  }
  void SetPath(CFileStandaloneImage* image, const std::u16string& path) override {
    image->path = path;
    image->pathSet = true;
  }
  std::u16string GetPath(const CFileStandaloneImage* image) override { return image->path; }
  bool Load(CFileStandaloneImage* image, std::u16string* failure) override {
    loaded.push_back(image->path);
    if (!image->path.empty() && !unreadable.count(image->path)) return true;
    if (failure && image->path == u"/p/bad.jpg") *failure = u"it is damaged or cut short";
    return false;
  }
  void DeleteImage(CFileStandaloneImage* image) override {
    ++deleted;
    delete image;
  }

  struct Run {
    int32_t presetSelector;
    bool noDialog;
    bool withHandover;
    std::vector<std::u16string> paths;  // the open images' paths when the run started
    std::vector<bool> pathSet;
  };
  int RunApplication(std::vector<CFileStandaloneImage*>& openImages, int32_t presetSelector, bool noDialog,
                     CInstanceHandover* handover) override {
    Run run{presetSelector, noDialog, handover != nullptr, {}, {}};
    for (const CFileStandaloneImage* image : openImages) {
      run.paths.push_back(image->path);
      run.pathSet.push_back(image->pathSet);
    }
    runs.push_back(run);
    return onRun ? onRun(handover, openImages) : 0;
  }
  void ReportProblem(const std::u16string& message) override { problems.push_back(message); }
  bool Print(const std::u16string& text) override {
    printed += text;
    return printWorks;
  }
  bool HasDisplay() override { return display; }
  void ImageLeftOut(const std::u16string& path, const std::u16string& reason) override {
    leftOut.push_back(path + u": " + reason);
  }
  void TellNoImageOpened() override { ++toldNoneOpened; }

  std::set<std::u16string> unreadable;
  std::function<int(CInstanceHandover*, std::vector<CFileStandaloneImage*>&)> onRun;
  int created = 0;
  int deleted = 0;
  std::vector<std::u16string> loaded;
  std::vector<Run> runs;
  std::vector<std::u16string> problems;
  std::u16string printed;
  bool display = true;
  bool printWorks = true;
  // "path: reason" of each image left out.
  std::vector<std::u16string> leftOut;
  int toldNoneOpened = 0;
};
