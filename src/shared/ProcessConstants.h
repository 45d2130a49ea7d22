#pragma once

#include <QUrl>

namespace signet {

// The application's bundle identifier, under which its logs and its reply-error texts are found.
inline constexpr const char* kApplicationBundleIdentifier = "com.brackenmoor.signet1";

// The page on which a newly created identity can be tried: "https://<host>/register/", the host
// being the build setting SIGNET_REGISTER_PAGE_HOST. Made once, on first use.
const QUrl& registerPageURL();

// Whether the device is a pad, read once. A Linux desktop has no pad idiom, so it is false.
bool isPad();

} // namespace signet
