#pragma once
// A page's request for a permission (its location, notifications, the
// camera or microphone, reading the clipboard, its storage beside other
// sites, holding the pointer), waiting for the user. One dropped
// unanswered is denied.
#include <memory>
#include <string>
#include <vector>

typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

// The permissions a page may ask for, by the names the user's answers are
// kept under (the names of the web's Permissions API where it has one).
namespace PermissionName {
inline constexpr const char* Geolocation = "geolocation";
inline constexpr const char* Notifications = "notifications";
inline constexpr const char* Camera = "camera";
inline constexpr const char* Microphone = "microphone";
inline constexpr const char* ClipboardRead = "clipboard-read";
inline constexpr const char* StorageAccess = "storage-access";
inline constexpr const char* PointerLock = "pointer-lock";
}  // namespace PermissionName

class TPermissionRequest {
public:
    // `origin` is the site of the page that asks.
    TPermissionRequest(WebKitPermissionRequest* request, std::string origin);
    ~TPermissionRequest();
    TPermissionRequest(const TPermissionRequest&) = delete;
    TPermissionRequest& operator=(const TPermissionRequest&) = delete;

    // What is asked for: one name, or the camera and the microphone
    // together; none for a request of a kind the program never grants.
    const std::vector<std::string>& Permissions() const { return permissions_; }
    const std::string& Origin() const { return origin_; }
    // Only the first answer counts.
    void Allow();
    void Deny();

private:
    WebKitPermissionRequest* request_;  // our reference, until answered
    std::vector<std::string> permissions_;
    std::string origin_;
};
