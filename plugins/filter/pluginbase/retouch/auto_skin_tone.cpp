// The estimate's drivers: the half-size copy, the whole-image view of its format, the region around the largest
// face, and the result stored under -1.
#include "retouch/auto_skin_tone.h"

#include <algorithm>
#include <memory>

#include "processing/scale_down_bilinear_processor.h"
#include "retouch/measure_skin_tone.h"

namespace {

using namespace VLAPIEX;

// Each corner is scaled by 0.5 and truncated, so (10, 10, 11, 50) becomes (5, 5, 5, 25). That box
// has zero width, and EstimateSkinTone then treats it as a face with no region.
FaceRect HalveRect(const FaceRect& rect) {
  return {static_cast<int32_t>(static_cast<float>(rect.x0) * 0.5f),
          static_cast<int32_t>(static_cast<float>(rect.y0) * 0.5f),
          static_cast<int32_t>(static_cast<float>(rect.x1) * 0.5f),
          static_cast<int32_t>(static_cast<float>(rect.y1) * 0.5f)};
}

// Every path ends by writing results[-1]. When there is no view, the face has no extent, or
// MeasureSkinTone leaves the outputs untouched, the AutoSkinToneResult defaults are what gets
// stored.
template <class Info>
void EstimateSkinTone(CVirtualImage<Info, 0>* view, AutoSkinToneMap& results, bool centreWeighted,
                      const FaceMap* faces, bool halveFaces) {
  AutoSkinToneResult result;
  if (view != nullptr) {
    if (faces != nullptr && !faces->empty()) {
      // Only the face under the map's first key is looked at. FindFaceRect takes the map by value,
      // so this copies *faces.
      FaceRect face = FindFaceRect(faces->begin()->first, *faces);
      // A missing face comes back as the zero rectangle. It is left unhalved, and it fails the
      // extent test below either way.
      if (!face.IsZero() && halveFaces) face = HalveRect(face);
      // A face without extent (a missing entry among them) has no region: the defaults stand.
      if (face.Width() > 0 && face.Height() > 0) {
        // GrowFaceRegion does not clamp, so the region can run past the view's edges, even to
        // negative coordinates.
        const FaceRect region = GrowFaceRegion(face, view->GetWidth(), view->GetHeight());
        MeasureSkinTone<Info>(true, centreWeighted, view, region, face, result.hue, result.saturation,
                              result.luminance, result.latitude, result.fuzziness);
      }
    } else {
      // Whole-picture mode passes false and two empty rectangles, so no face geometry is used.
      MeasureSkinTone<Info>(false, centreWeighted, view, FaceRect{}, FaceRect{}, result.hue, result.saturation,
                            result.luminance, result.latitude, result.fuzziness);
    }
  }
  results[kAutoSkinToneLayer] = result;
}

}  // namespace

// These wrappers give each pixel format its own instance of the template, which is defined only in
// this file.
void EstimateSkinToneRGB16(CVirtualImage<RRGGBB16Info, 0>* view, AutoSkinToneMap& results, bool centreWeighted,
                           const FaceMap* faces, bool halveFaces) {
  EstimateSkinTone<RRGGBB16Info>(view, results, centreWeighted, faces, halveFaces);
}

void EstimateSkinToneRGB8(CVirtualImage<RRGGBB8Info, 0>* view, AutoSkinToneMap& results, bool centreWeighted,
                          const FaceMap* faces, bool halveFaces) {
  EstimateSkinTone<RRGGBB8Info>(view, results, centreWeighted, faces, halveFaces);
}

void EstimateSkinToneRGBA16(CVirtualImage<RRGGBBAA16Info, 0>* view, AutoSkinToneMap& results,
                            bool centreWeighted, const FaceMap* faces, bool halveFaces) {
  EstimateSkinTone<RRGGBBAA16Info>(view, results, centreWeighted, faces, halveFaces);
}

void EstimateSkinToneRGBA8(CVirtualImage<RRGGBBAA8Info, 0>* view, AutoSkinToneMap& results, bool centreWeighted,
                           const FaceMap* faces, bool halveFaces) {
  EstimateSkinTone<RRGGBBAA8Info>(view, results, centreWeighted, faces, halveFaces);
}

void EstimateSkinToneFromFaces(AutoSkinToneMap& results, CImage* image, bool centreWeighted, bool halfSize,
                               const FaceMap* faces) {
  // A null image returns before results is touched.
  if (image == nullptr) return;
  std::unique_ptr<CImage> half;
  if (halfSize) {
    // The copy is freed when this function returns. halfSize is also passed on as halveFaces, so
    // face boxes given in full-size pixels are scaled to the copy.
    half.reset(CreateHalfSizeImage(image));
    if (half == nullptr) return;
    image = half.get();
  }
  EstimateSkinToneOnImage(results, image, centreWeighted, halfSize, faces);
}

void EstimateSkinToneOnImage(AutoSkinToneMap& results, CImage* image, bool centreWeighted, bool halveFaces,
                             const FaceMap* faces) {
  // This test comes before clear(): an image without tiles leaves every existing entry in place.
  if (image == nullptr || image->GetTileCount() == 0) return;
  // Every layer's entry is dropped. A supported format then leaves only -1, and an unsupported
  // type code leaves the map empty.
  results.clear();
  const bool alpha = image->GetChannelCount() == 4;
  switch (image->GetTypeCode()) {
    case kImageTypeRgb8:
      if (alpha) {
        // If the view cannot be made, view.get() is null and the defaults are stored.
        std::unique_ptr<CVirtualImage<RRGGBBAA8Info, 0>> view(image->CreateVirtualRGBA8Image());
        EstimateSkinToneRGBA8(view.get(), results, centreWeighted, faces, halveFaces);
      } else {
        std::unique_ptr<CVirtualImage<RRGGBB8Info, 0>> view(image->CreateVirtualRGB8Image());
        EstimateSkinToneRGB8(view.get(), results, centreWeighted, faces, halveFaces);
      }
      break;
    case kImageTypeRgb16:
      if (alpha) {
        std::unique_ptr<CVirtualImage<RRGGBBAA16Info, 0>> view(image->CreateVirtualRGBA16Image());
        EstimateSkinToneRGBA16(view.get(), results, centreWeighted, faces, halveFaces);
      } else {
        std::unique_ptr<CVirtualImage<RRGGBB16Info, 0>> view(image->CreateVirtualRGB16Image());
        EstimateSkinToneRGB16(view.get(), results, centreWeighted, faces, halveFaces);
      }
      break;
    default:
      break;
  }
}

// The first feature of kind face wins, and eyes are skipped. A missing index, or a face with no
// face feature, gives the zero rectangle.
FaceRect FindFaceRect(int64_t faceIndex, FaceMap faces) {
  const auto face = faces.find(faceIndex);
  if (face == faces.end()) return {};
  for (const FaceFeature& feature : face->second) {
    if (feature.kind == kFaceKindFace) return feature.rect;
  }
  return {};
}

// Example: face (450, 360, 550, 440) in a 1000 x 800 picture has dx = 100 and dy = 80. g =
// max(800/240, 1000/300, 1.1) = 3.33, so x0 = 450 - (333.3 - 100)/2 → 333 and x1 = 333 + 333.3 →
// 666.
FaceRect GrowFaceRegion(const FaceRect& face, int32_t width, int32_t height) {
  const auto dx = static_cast<float>(face.Width());
  const auto dy = static_cast<float>(face.Height());
  const float grow = std::max({static_cast<float>(height) / (3.0f * dy), static_cast<float>(width) / (3.0f * dx),
                               1.1f});
  FaceRect region;
  // The cast truncates toward zero, so a region running off the top, such as -440.x, becomes -440.
  region.x0 = static_cast<int32_t>(static_cast<float>(face.x0) - (grow * dx - dx) * 0.5f);
  region.y0 = static_cast<int32_t>(static_cast<float>(face.y0) - (grow * dy - dy) * 0.5f);
  // The far edge is built from the already-truncated near edge plus the grown size, not grown
  // separately about the centre.
  region.x1 = static_cast<int32_t>(static_cast<float>(region.x0) + grow * dx);
  region.y1 = static_cast<int32_t>(static_cast<float>(region.y0) + grow * dy);
  return region;
}
