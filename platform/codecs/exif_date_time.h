// The date and time as Exif and TIFF files store them, for the DateTime tags a save brings up to date.
#pragma once

#include <string>

// "YYYY:MM:DD HH:MM:SS" of the local time now: the form of the DateTime tags of Exif and TIFF.
std::string CurrentExifDateTime();
