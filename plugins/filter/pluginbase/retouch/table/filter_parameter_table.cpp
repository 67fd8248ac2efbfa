/*
 * Builds the filter's parameter list from kFilterParameterRows in two passes. The first pass
 * appends one value per row. The second finds each row again by its code and adds its choices,
 * flag word and linked codes. FilterParameterDefaults runs both passes on an empty list.
 */
#include "retouch/table/filter_parameter_table.h"

#include "retouch/table/filter_parameter_rows.h"

void DefineFilterParameterTable(CSDKValueList& parameters, FilterTableEdition edition) {
  for (const FilterParameterRow& entry : kFilterParameterRows) {
    const ParameterDefinition& row = entry.definition;
    const char16_t* name = row.name.Get();
    // A row without a display-name table shows its plain name.
    const char16_t* displayName = row.displayName.table ? row.displayName.Get() : name;
    const char16_t* xmlKey =
        edition == FilterTableEdition::kConsole && row.code == ParameterCode::kUseMask ? u"UseMask" : row.xmlKey;
    parameters.Append(CSDKValue(row.code, name, displayName, displayName, row.min, row.max, row.defaultValue, 1,
                                row.scale, row.kind, row.level, row.parentGroup, -1, xmlKey, false));
  }
  // Runs only after every row is appended; a row that FindByKey misses gets no choices, flags or
  // linked codes.
  for (const FilterParameterRow& entry : kFilterParameterRows) {
    const ParameterDefinition& row = entry.definition;
    CSDKValue* parameter = parameters.FindByKey(row.code);
    if (!parameter) continue;
    for (const TableText& choice : row.choices) {
      if (choice.table) parameter->AddChoice(choice.Get());
    }
    if (row.flags != 0) parameter->SetFlags(row.flags);
    for (FourCharCode linked : row.linkedCodes) {
      if (linked != 0) parameter->AddLinkedCode(linked);
    }
  }
}

CSDKValueList FilterParameterDefaults(FilterTableEdition edition) {
  CSDKValueList parameters;
  DefineFilterParameterTable(parameters, edition);
  return parameters;
}
