/*
 * Formats the present local time as "YYYY:MM:DD HH:MM:SS" and keeps only those 19 characters of
 * the larger buffer.
 */
#include "platform/codecs/exif_date_time.h"

#include <cstdio>
#include <ctime>

std::string CurrentExifDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[96];
  std::snprintf(text, sizeof text, "%.4d:%.2d:%.2d %.2d:%.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return std::string(text, 19);
}
