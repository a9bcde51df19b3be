// Log-ins a site asks for (HTTP authentication), with the real engine, a
// server in this process that asks for one, real keys and pointer, and a
// real Secret Service on the test's own session bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <libsoup/soup.h>

#include "platform/store/LoginStore.h"
#include "support/PageQuestionFixture.h"
#include "support/RealInput.h"
#include "support/SecretService.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

// An HTTP server on 127.0.0.1, run by this thread's main loop, whose pages
// ask for a log-in of the realm "members": "alice" with "wonder" or "bob"
// with "builder". A page says who logged in.
class LoginServer {
public:
    // Sets up the whole chain before any request can come: the auth domain turns away requests
    // without a valid log-in, the handler answers the rest, and only then does the server listen
    // and the origin become known.
    LoginServer()
    {
        server_.reset(soup_server_new(nullptr, nullptr));
        SoupAuthDomain* domain = soup_auth_domain_basic_new("realm", "members", nullptr);
        soup_auth_domain_basic_set_auth_callback(domain, Check, nullptr, nullptr);
        // The path "/" covers everything under it, so no page of this server is reachable without
        // a log-in.
        soup_auth_domain_add_path(domain, "/");
        soup_server_add_auth_domain(server_.get(), domain);
        // The server holds its own reference to the domain, so the one from creation is dropped
        // here.
        g_object_unref(domain);
        // A null path makes Serve the default handler, for whatever path a test asks for.
        soup_server_add_handler(server_.get(), nullptr, Serve, nullptr, nullptr);
        GError* error = nullptr;
        // Port 0 lets the system choose a free port, so a test never collides with a port in use;
        // the real number is read back from the server's URI.
        if (!soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error))
            throw std::runtime_error(error->message);
        GSList* uris = soup_server_get_uris(server_.get());
        // Built without a trailing slash, since Url() appends a path that starts with one, and
        // tests use this same string as the key into TLoginStore.
        origin_ = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
        // The caller owns both the list and its URIs, so they are freed together.
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    const std::string& Origin() const { return origin_; }
    std::string Url(const std::string& path) const { return origin_ + path; }

private:
    // Returning false makes libsoup answer 401 again, which is what leads the engine to ask a
    // second time after a wrong password.
    static gboolean Check(SoupAuthDomain*, SoupServerMessage*, const char* user, const char* password, gpointer)
    {
        const std::string u = user, p = password;
        return (u == "alice" && p == "wonder") || (u == "bob" && p == "builder");
    }
    // Runs only after Check has accepted the request, so two users are possible here, and a header
    // that is not alice's must be bob's.
    static void Serve(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer)
    {
        const char* user = soup_server_message_get_request_headers(message)
                               ? soup_message_headers_get_one(soup_server_message_get_request_headers(message),
                                                              "Authorization")
                               : nullptr;
        // Basic YWxpY2U6d29uZGVy is alice:wonder.
        const std::string who = user && std::string(user) == "Basic YWxpY2U6d29uZGVy" ? "alice" : "bob";
        // The title is how a test learns the outcome: WaitTitle looks for "welcome alice" or
        // "welcome bob".
        const std::string body = "<title>welcome " + who + "</title>";
        soup_server_message_set_status(message, 200, nullptr);
        // The body is a local string that is gone when this returns, so libsoup must take a copy
        // to send.
        soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(), body.size());
    }
    std::unique_ptr<SoupServer, decltype(&g_object_unref)> server_{nullptr, g_object_unref};
    std::string origin_;
};

class PageLogin : public PageQuestionTest {};

class PageLoginWithSecretStore : public PageLogin {
protected:
    // Before the window and the engine: the process's bus is the service's.
    SecretService secrets;
};

TEST_F(PageLoginWithSecretStore, ATabsFirstPageAsksInTheTabAndTheLogInIsKeptInTheSecretStore)
{
    ASSERT_TRUE(secrets.Running());
    OpenForm(true);
    LoginServer server;
    TIEWindow* view = NewTab(server.Url("/"));
    const TPageQuestion* question = WaitQuestion(view);
    ASSERT_NE(question, nullptr);
    // A question can exist before its widgets are on the screen, and the real pointer can only
    // click what is mapped.
    EXPECT_TRUE(WaitUntil([&] { return view->Questions().get_mapped(); }, kPageTimeout));
    EXPECT_EQ(question->heading, "ログイン");
    EXPECT_EQ(question->message, server.Origin() + " がユーザー名とパスワードを求めています。\n領域: members");
    EXPECT_EQ(question->option, "パスワードを保存する");
    // Field 0 is the user name, in plain sight, and field 1 the password, which is masked.
    ASSERT_EQ(view->Questions().Fields().size(), 2u);
    EXPECT_TRUE(view->Questions().Fields()[0]->get_visibility());
    EXPECT_FALSE(view->Questions().Fields()[1]->get_visibility());

    // Only the first field is clicked; Tab must carry the focus to the password, so the order of
    // the fields is tested too.
    ClickWidget(*view->Questions().Fields()[0]);
    TypeText("alice");
    PressKeys("Tab");
    TypeText("wonder");
    SettleInput();
    // One click must switch saving on, so the box has to start unticked; otherwise nothing would
    // be kept and Find below would come back empty.
    ClickWidget(view->Questions().OptionBox());
    ClickWidget(view->Questions().OkButton());
    EXPECT_TRUE(WaitTitle(view, "welcome alice")) << view->Caption();

    const std::optional<TLogin> kept = TLoginStore::Find(server.Origin(), "members");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->user, "alice");
    EXPECT_EQ(kept->password, "wonder");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PageLoginWithSecretStore, AKeptLogInFillsTheBoxNextTimeAndAWrongOneIsAskedAgain)
{
    ASSERT_TRUE(secrets.Running());
    OpenForm(true);
    LoginServer server;
    // Put straight into the store with a password Check refuses, so one run shows both the filled
    // box and the second asking.
    TLoginStore::Keep({server.Origin(), "members", "bob", "wrong"});
    TIEWindow* view = NewTab(server.Url("/"));
    ASSERT_NE(WaitQuestion(view), nullptr);
    EXPECT_EQ(view->Questions().Fields()[0]->get_text(), "bob");
    EXPECT_EQ(view->Questions().Fields()[1]->get_text(), "wrong");
    // Already ticked because the log-in came from the store. It is not touched again, and the
    // corrected password is still saved.
    EXPECT_TRUE(view->Questions().OptionBox().get_active());
    ClickWidget(view->Questions().OkButton());

    // Refused, the site asks again and says so; the right one is kept in
    // place of the wrong one.
    ASSERT_TRUE(WaitUntil([&] { return view->Questions().Asking() && view->Questions().Shown()->message.rfind(
                                           "ユーザー名またはパスワードが正しくありません。", 0) == 0; },
                          kPageTimeout));
    // The field may still hold "wrong", so everything is selected first; typing then replaces it
    // instead of adding to it.
    ClickWidget(*view->Questions().Fields()[1]);
    PressKeys("ctrl+a");
    TypeText("builder");
    PressKeys("Return");
    EXPECT_TRUE(WaitTitle(view, "welcome bob")) << view->Caption();
    const std::optional<TLogin> kept = TLoginStore::Find(server.Origin(), "members");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->password, "builder");
    // One entry means the new password replaced the old one under the same origin and realm rather
    // than joining it.
    EXPECT_EQ(TLoginStore::All().size(), 1u);
    TLoginStore::Forget(server.Origin());
    EXPECT_FALSE(TLoginStore::Find(server.Origin(), "members"));
}

class PageLoginWithoutSecretStore : public PageLogin {
protected:
    // Members are initialised before a constructor's body runs, so nowhere already has its path
    // although it is declared below. Nothing here puts a socket at that path, and the address is
    // set before the test opens the window.
    PageLoginWithoutSecretStore() { setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (nowhere / "bus")).c_str(), 1); }
    TempDir nowhere;
};

TEST_F(PageLoginWithoutSecretStore, TheBoxWorksAndOffersNoSaving)
{
    OpenForm(true);
    LoginServer server;
    EXPECT_FALSE(TLoginStore::Available());
    TIEWindow* view = NewTab(server.Url("/"));
    const TPageQuestion* question = WaitQuestion(view);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->option, "");
    // Only the saving option goes away; the two fields and the log-in itself work as before, which
    // the rest of the test goes through.
    EXPECT_FALSE(view->Questions().OptionBox().get_visible());
    ClickWidget(*view->Questions().Fields()[0]);
    TypeText("alice");
    PressKeys("Tab");
    TypeText("wonder");
    PressKeys("Return");
    EXPECT_TRUE(WaitTitle(view, "welcome alice")) << view->Caption();
}

}  // namespace
