// The product filter window's panel: the Settings column with the preset row and the smoothing, skin-mask and
// enhancement sections, the preview area with the viewer, its zoom bar and layout buttons, the history control,
// the logo, OK, Cancel and About, and the column of open images.

#include "controls/filter_param_group.h"
#include "filterui/window/velourette_filter_mob.h"

void CVelouretteFilterMob::BuildContent() {
  if (!GetRootGroup()) CreateRootGroup();
}
