#pragma once
// The one road from the game's service functions to the platform side: the installed bridge, or
// on the desktop, when no host installed one, a built-in bridge that knows only the asset copy
// (the database must come out of the assets even in tools and tests that install nothing).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformBridge.h"

namespace kobrisk {

/// The bridge the service functions use; null on Android before the JNI side is up.
std::shared_ptr<kb::PlatformBridge> activePlatformBridge();

/// Calls one static method; nullopt when there is no bridge or the method cannot be found.
std::optional<kb::PlatformValue> callPlatformStatic(const char* className, const char* methodName,
                                                    const char* signature, std::vector<kb::PlatformValue> args = {});

/// The boolean a call returned; false when the method was missing or returned something else.
bool callPlatformStaticBoolean(const char* className, const char* methodName, const char* signature,
                               std::vector<kb::PlatformValue> args = {});

/// Copies a packaged file (relative to the assets, found along the search paths) to a path; the
/// desktop's answer to the Android asset copy.
bool copyAssetOutOfPackage(const std::string& from, const std::string& to);

/// Slash-separated class names of the platform side.
namespace platformclass {
inline constexpr const char* APP_WRAPPER = "com/velmora/kobrisk/AppWrapper";
inline constexpr const char* ADMOB_HELPER = "com/velmora/kobrisk/AdmobHelper";
inline constexpr const char* FACEBOOK_AD_HELPER = "com/velmora/kobrisk/FacebookAdHelper";
inline constexpr const char* GAME_SERVICE_HELPER = "com/velmora/kobrisk/MGoogleGameServiceHelper";
}  // namespace platformclass

}  // namespace kobrisk
