#pragma once
// The intro's logo videos, in playing order. The art tool draws a placeholder clip for each.

inline constexpr int kIntroVideoCount = 3;
inline constexpr const char* kIntroVideos[kIntroVideoCount] = {"videos/kestrand.wmv", "videos/publisher.wmv",
                                                               "videos/nvidia.wmv"};
