// The start of the standalone program: it reads the command line, decides whether this copy shows the filter
// window or hands its images to a copy that shows one, opens the images, runs the application of the right kind
// and cleans up. What it needs of the image files and of the application comes through CStandaloneEntryHost, which
// the program supplies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standalone/entry/instance_handover.h"
#include "standalone/entry/open_image_files.h"

class CStandaloneEntryHost : public CImageFileOperations {
 public:
  // Creates the application over the open images with the preset selector (-1: none) and the no-dialog flag,
  // attaches the filter's function, runs it and deletes it; returns the program's exit status. With a hand-over
  // object this copy owns the single-instance mutex: the application is the form with the pipe server, which
  // gives the mutex up once its server listens or when it renders without having shown the window; without one,
  // the plain application.
  virtual int RunApplication(std::vector<CFileStandaloneImage*>& openImages, int32_t presetSelector, bool noDialog,
                             CInstanceHandover* handover) = 0;
  // Tells the user why the program ends (or what it ignored, or where its images went), naming the file or argument
  // concerned.
  virtual void ReportProblem(const std::u16string& message) = 0;
  // Writes what the user asked to see (the usage) on standard output; false when it did not get there whole (a
  // full disk, a closed pipe).
  virtual bool Print(const std::u16string& text) = 0;
  // Whether a window can be shown: a display is present, or a window system was chosen on purpose.
  virtual bool HasDisplay() = 0;
  // A photo that could not be opened is left out of the run; the reason is empty when unknown. It counts among the
  // photos named when the run ends.
  virtual void ImageLeftOut(const std::u16string& path, const std::u16string& reason) = 0;
  // With the window: none of the photos could be opened. Started from a file manager, the program has no terminal
  // anyone reads: a message box names each photo left out with its reason.
  virtual void TellNoImageOpened() = 0;
};

inline constexpr int kExitFileProblem = 1;
inline constexpr int kExitWrongCommandLine = 2;

// The whole start: `arguments` as the process received them, the program name first. Returns the exit status: 0
// after a run, a completed hand-over or the usage asked for with "--help", kExitWrongCommandLine for a command line
// without images, with an unknown "--" option or a missing or wrong option value, or for the window without a
// display; kExitFileProblem when the list file or no image can be read, else what OpenImagesAndRun returned.
int StandaloneMain(const std::vector<std::u16string>& arguments, CStandaloneEntryHost& host,
                   const CInstanceHandover::Settings& handoverSettings = {});

// Opens the images, each photo once, loads the first that can be loaded at full size and runs the application with
// it current; deletes the image objects afterwards. Those before it that cannot be loaded stay in the run for the
// window's strip, struck out; without the window they are named and left out. kExitFileProblem when no image could
// be loaded, or when one was left out and the application ended with 0.
int OpenImagesAndRun(const std::vector<std::u16string>& paths, int32_t presetSelector, bool noDialog,
                     CInstanceHandover* handover, CStandaloneEntryHost& host);

int RunStandaloneApplication(std::vector<CFileStandaloneImage*>& openImages, int32_t presetSelector, bool noDialog,
                             CInstanceHandover* handover, CStandaloneEntryHost& host);
