// The preference table: the 35 preferences of the filter (window state, theme and backgrounds, thread count,
// mask options, bracketing, thumbnail cache, the import marker and the consent to usage statistics), appended in
// table order, which is also their order in "Preferences.xml".
#pragma once

class CPreferences;

// Appends the definitions to the preferences and gives prTm and prTc their choice labels. The console plug-in's
// table has no prDc.
void DefinePreferenceTable(CPreferences& preferences, bool withDataCollection = true);
