/*
 * Turns an engine permission request into the program's permission names and holds it until it is
 * answered. The constructor takes a reference and reads the names once; Allow, Deny or the
 * destructor sends the one answer and gives the reference up.
 */
#include "platform/web/WebBrowserPermission.h"

#include <utility>

#include <webkit2/webkit2.h>

namespace {
std::vector<std::string> PermissionsOf(WebKitPermissionRequest* request)
{
    using namespace PermissionName;
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return {Geolocation};
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return {Notifications};
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return {ClipboardRead};
    if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) return {StorageAccess};
    if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return {PointerLock};
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        std::vector<std::string> asked;
        // One request can be for both devices and then gives {camera, microphone}, in that order;
        // one for neither gives an empty list.
        if (webkit_user_media_permission_is_for_video_device(media)) asked.push_back(Camera);
        if (webkit_user_media_permission_is_for_audio_device(media)) asked.push_back(Microphone);
        return asked;
    }
    // Device lists, media keys and the like are never granted.
    return {};
}
}  // namespace

TPermissionRequest::TPermissionRequest(WebKitPermissionRequest* request, std::string origin)
    : request_(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))),
      permissions_(PermissionsOf(request)),
      origin_(std::move(origin))
{
}

TPermissionRequest::~TPermissionRequest()
{
    Deny();
}

void TPermissionRequest::Allow()
{
    // request_ is emptied before the engine is called, so a second answer, even one made during
    // this call, finds null and does nothing.
    if (WebKitPermissionRequest* request = std::exchange(request_, nullptr)) {
        webkit_permission_request_allow(request);
        g_object_unref(request);
    }
}

void TPermissionRequest::Deny()
{
    if (WebKitPermissionRequest* request = std::exchange(request_, nullptr)) {
        webkit_permission_request_deny(request);
        g_object_unref(request);
    }
}
