#pragma once
// The platform's numbers that the backend speaks in: virtual keys and system metric indices.
namespace plat::window {

constexpr int kKeyTab = 0x09;
constexpr int kKeyReturn = 0x0D;
constexpr int kKeyEscape = 0x1B;
constexpr int kKeySpace = 0x20;

constexpr int kMetricCxScreen = 0;
constexpr int kMetricCyScreen = 1;
constexpr int kMetricCxIcon = 11;
constexpr int kMetricCyIcon = 12;
constexpr int kMetricCxSmallIcon = 49;
constexpr int kMetricCySmallIcon = 50;

}  // namespace plat::window
