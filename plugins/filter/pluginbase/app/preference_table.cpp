#include "app/preference_table.h"

#include <climits>
#include <string_view>

#include "app/application.h"
#include "controls/base/text_tables.h"

namespace {

struct PreferenceRow {
  FourCharCode code;
  const char16_t* name;
  const char16_t* displayName;  // null: the name
  int32_t min, max, defaultValue, kind;
};

}  // namespace

void DefinePreferenceTable(CApplication& application, bool withDataCollection) {
  const PreferenceRow rows[] = {
      {FourCC("prWw"), T7[195], nullptr, 1050, 3000, 1050, kValueKindNumber},
      {FourCC("prWh"), T7[196], nullptr, 752, 3000, 752, kValueKindNumber},
      // -1: no position stored yet.
      {FourCC("prWx"), u"Window Pos X", nullptr, -10000, 10000, -1, kValueKindNumber},
      {FourCC("prWy"), u"Window Pos Y", nullptr, -10000, 10000, -1, kValueKindNumber},
      {FourCC("prWz"), T7[197], nullptr, 0, 1, 0, kValueKindNumber},
      {FourCC("prCg"), T7[198], nullptr, 0, INT_MAX, 0, kValueKindNumber},
      {FourCC("prTm"), T7[199], nullptr, 0, 1, 0, kValueKindChoice},
      {FourCC("prBl"), T7[202], nullptr, 0, 100, 80, kValueKindNumber},
      {FourCC("prPb"), T7[203], T7[204], 0, 100, 50, kValueKindPercent},
      {FourCC("prTb"), T7[205], T7[206], 0, 100, 20, kValueKindPercent},
      {FourCC("prMm"), T7[207], nullptr, 0, 1, 1, kValueKindNumber},
      {FourCC("prTc"), T7[208], nullptr, 0, 8, 0, kValueKindChoice},
      {FourCC("prPm"), T7[210], nullptr, 0, 1, 1, kValueKindNumber},
      {FourCC("prPs"), T7[211], nullptr, 0, 2, 0, kValueKindNumber},
      {FourCC("prMe"), T7[212], T7[213], 0, 1, 1, kValueKindNumber},
      {FourCC("prMl"), T7[214], nullptr, 10, 100, 40, kValueKindNumber},
      {FourCC("prSe"), T7[215], nullptr, 0, 1, 1, kValueKindNumber},
      {FourCC("prCw"), T7[216], nullptr, 0, 1, 0, kValueKindNumber},
      {FourCC("prFD"), T7[217], nullptr, 0, 1, 1, kValueKindNumber},
      // An empty range: reading the document clamps any stored code back to 0.
      {FourCC("prBp"), T7[218], nullptr, 0, -1, 0, kValueKindNumber},
      {FourCC("prBr"), T7[219], nullptr, 3, 7, 3, kValueKindNumber},
      {FourCC("prBs"), T7[220], nullptr, 2, 30, 2, kValueKindNumber},
      {FourCC("prBc"), T7[221], nullptr, 0, 1, 1, kValueKindNumber},
      {FourCC("prIm"), T7[222], nullptr, 0, 1, 0, kValueKindNumber},
      {FourCC("prU1"), T7[113], nullptr, 0, 1, 1, kValueKindNumber},
      {FourCC("prU2"), T7[223], nullptr, 0, 2, 0, kValueKindNumber},
      {FourCC("prU3"), T7[224], nullptr, 0, INT_MAX, 0, kValueKindNumber},
      {FourCC("prTx"), T7[225], nullptr, 0, 100, 40, kValueKindNumber},
      {FourCC("prTi"), T7[226], T7[227], 1, 40, 5, kValueKindNumber},
      {FourCC("prTs"), T7[228], T7[229], 200, 700, 480, kValueKindNumber},
      {FourCC("prBo"), T7[230], T7[231], 0, 1, 0, kValueKindNumber},
      {FourCC("prBf"), T7[232], nullptr, 0, 1, 0, kValueKindNumber},
      {FourCC("prBb"), T7[233], T7[234], 0, 1, 0, kValueKindNumber},
      {FourCC("prDc"), T7[236], nullptr, -1, 1, -1, kValueKindNumber},
      {FourCC("prLn"), T8[111], nullptr, 0, 3, 0, kValueKindChoice},
  };
  for (const PreferenceRow& row : rows) {
    if (row.code == FourCC("prDc") && !withDataCollection) continue;
    const char16_t* displayName = row.displayName ? row.displayName : row.name;
    application.AddPreference(CSDKValue(row.code, row.name, displayName, displayName, row.min, row.max,
                                        row.defaultValue, 1, 100, row.kind, kValueLevelRoot, kNoParentGroup, -1, u"",
                                        false));
    CSDKValue* added = application.GetPreferences()->FindByKey(row.code);
    if (!added) continue;
    if (row.code == FourCC("prTm")) {
      added->AddChoice(T7[200]);  // "Black"
      added->AddChoice(T7[201]);  // "Silver"
    } else if (row.code == FourCC("prTc")) {
      added->AddChoice(T7[192]);  // "Auto"
      for (const char16_t* count : {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"}) added->AddChoice(count);
    }
  }
}
