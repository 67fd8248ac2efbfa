/*
 * Builds the chosen edition's table in a local list, adds each row to the application, then lets
 * any image engine prepare its smoothing tables.
 */
#include "retouch/filter_parameters.h"

#include "app/application.h"

void DefineFilterParameters(CApplication& application, FilterTableEdition edition) {
  CSDKValueList table;
  DefineFilterParameterTable(table, edition);
  for (const CSDKValue& definition : table.Items()) application.AddParameter(definition);
  if (CGenericImageFilter* engine = application.GetImageFilter()) engine->PrepareSmoothingTables();
}
