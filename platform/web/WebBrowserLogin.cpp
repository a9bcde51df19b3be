/*
 * Carries one authentication request from the engine to whoever answers it, and sends back at most
 * one answer. The constructor copies out what a prompt has to show. LogIn, Cancel and the engine's
 * own cancelled signal share one open flag: whichever clears it first settles the request, and the
 * destructor cancels if none has.
 */
#include "platform/web/WebBrowserLogin.h"

#include <utility>

#include <webkit2/webkit2.h>

#include "platform/base/GObjectRef.h"
#include "platform/base/SignalConnection.h"

struct TLoginRequest::Engine {
    // Takes its own reference, so the request stays valid for a late answer even if the engine has
    // dropped its own.
    explicit Engine(WebKitAuthenticationRequest* r)
        : request(WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(r))),
          cancelled(request.get(), "cancelled", G_CALLBACK(GaveUp), this)
    {
    }
    // Only lowers the flag: the request is already over, so a later LogIn or Cancel returns
    // without calling the engine.
    static void GaveUp(WebKitAuthenticationRequest*, gpointer self) { static_cast<Engine*>(self)->open = false; }

    GObjectRef<WebKitAuthenticationRequest> request;
    SignalConnection cancelled;  // after request: disconnected first
    bool open = true;            // waits for an answer
};

TLoginRequest::TLoginRequest(WebKitAuthenticationRequest* request) : engine_(std::make_unique<Engine>(request))
{
    forProxy_ = webkit_authentication_request_is_for_proxy(request);
    retry_ = webkit_authentication_request_is_retry(request);
    const char* realm = webkit_authentication_request_get_realm(request);
    realm_ = realm ? realm : "";
    if (WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request)) {
        char* text = webkit_security_origin_to_string(origin);
        origin_ = text ? text : "";
        g_free(text);
        webkit_security_origin_unref(origin);
    }
}

TLoginRequest::~TLoginRequest()
{
    Cancel();
}

bool TLoginRequest::Answered() const
{
    return !engine_->open;
}

void TLoginRequest::LogIn(const std::string& user, const std::string& password)
{
    // The flag falls before the engine is called, so anything that call sets off already finds the
    // request answered.
    if (!std::exchange(engine_->open, false)) return;
    WebKitCredential* credential =
        webkit_credential_new(user.c_str(), password.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
    webkit_authentication_request_authenticate(engine_->request.get(), credential);
    webkit_credential_free(credential);
}

void TLoginRequest::Cancel()
{
    if (std::exchange(engine_->open, false)) webkit_authentication_request_cancel(engine_->request.get());
}
