// The automatic skin-tone estimate: proposes the five skin-colour mask settings (hue, saturation, luminance,
// latitude, fuzziness in the units of vlSh, vlSs, vlSt, vlSr and vlHw) from the picture itself, sampling the
// region around the largest detected face, or the whole picture when no face was found. The result goes to the
// engine's result map under the layer id -1.
#pragma once

#include <cstdint>
#include <map>

#include "image/image.h"
#include "retouch/face_map.h"

// The settings proposed; the defaults are what is stored when the measurement cannot run.
struct AutoSkinToneResult {
  int32_t hue = 100;         // 0..200; measured hues (0 to 45 degrees) give 62..165
  int32_t saturation = 50;   // 0..100
  int32_t luminance = 50;    // 0..100
  int32_t latitude = 50;     // 0..100
  int32_t fuzziness = 100;   // 20..100
  friend bool operator==(const AutoSkinToneResult&, const AutoSkinToneResult&) = default;
};

// The engine's results by layer id.
using AutoSkinToneMap = std::map<int64_t, AutoSkinToneResult>;
inline constexpr int64_t kAutoSkinToneLayer = -1;

// Estimates from image (RGB or RGBA, 8 or 16 bits, in plain tiles) into results. With halfSize the estimate runs
// on a half-size copy and the face rectangles (full-image pixels) are halved to match. Faces may be null or empty.
// Nothing changes when there is no image, its half-size copy cannot be made or it has no tiles.
void EstimateSkinToneFromFaces(AutoSkinToneMap& results, VLAPIEX::CImage* image, bool centreWeighted,
                               bool halfSize, const FaceMap* faces);

// The estimate on an image as it is (the half-size copy, already made, when halveFaces is set): what
// EstimateSkinToneFromFaces does after making its copy.
void EstimateSkinToneOnImage(AutoSkinToneMap& results, VLAPIEX::CImage* image, bool centreWeighted, bool halveFaces,
                             const FaceMap* faces);

// The estimate on one whole-image view: chooses the region, measures and stores the result under -1 (the
// defaults when the measurement could not run). halveFaces halves the face rectangles first.
void EstimateSkinToneRGB16(VLAPIEX::CVirtualImage<VLAPIEX::RRGGBB16Info, 0>* view, AutoSkinToneMap& results,
                           bool centreWeighted, const FaceMap* faces, bool halveFaces);
void EstimateSkinToneRGB8(VLAPIEX::CVirtualImage<VLAPIEX::RRGGBB8Info, 0>* view, AutoSkinToneMap& results,
                          bool centreWeighted, const FaceMap* faces, bool halveFaces);
void EstimateSkinToneRGBA16(VLAPIEX::CVirtualImage<VLAPIEX::RRGGBBAA16Info, 0>* view, AutoSkinToneMap& results,
                            bool centreWeighted, const FaceMap* faces, bool halveFaces);
void EstimateSkinToneRGBA8(VLAPIEX::CVirtualImage<VLAPIEX::RRGGBBAA8Info, 0>* view, AutoSkinToneMap& results,
                           bool centreWeighted, const FaceMap* faces, bool halveFaces);

// The rectangle of the face entry of that face, all zero when the face or its entry is missing.
FaceRect FindFaceRect(int64_t faceIndex, FaceMap faces);

// The region sampled around a face of a width x height picture: the face box grown about its centre by
// g = max(height / (3 dy), width / (3 dx), 1.1), so at least 1.1 times the face and a third of the picture.
// The face must have a positive width and height.
FaceRect GrowFaceRegion(const FaceRect& face, int32_t width, int32_t height);
