// Time stamps for measuring what a person waits for when the program starts and ends (bench/window_start): with
// VL_MEASURE_STAMPS naming a file, the program appends "first-frame SECONDS" once the first finished preview is on
// the screen and "window-closed SECONDS" once the filter window is gone (SECONDS since 1970, as bash's
// EPOCHREALTIME gives them). Without the variable nothing is done.
#pragma once

class CApplicationDialog;

// Before the filter window opens: watches its viewer's paints for the first finished preview.
void WatchForFirstFinishedPreview(CApplicationDialog& window);
// Right after the filter window's loop ended.
void StampWindowClosed();
