// A site whose certificate is refused, with the real engine and https
// servers in this process whose certificates come from a CA the test makes
// with openssl: the page says which problem it is and shows the
// certificate, the bar offers an informed way on for that host alone, and
// the page it leads to is marked as not secure in the address box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <libsoup/soup.h>

#include "support/BrowsingFixture.h"
#include "support/Fixtures.h"
#include "support/RealInput.h"
#include "support/RunScript.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

std::string Run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// A CA of the test's own, and the server certificates it signs.
class TestCA {
public:
    TestCA()
    {
        Run("cd " + dir_.Path().string() +
            " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ca.key -out ca.pem"
            " -subj '/CN=Vornix Test CA' -days 30 2>/dev/null");
    }
    // A certificate for `altName` ("IP:127.0.0.1", "DNS:other.test") valid
    // for `days` (negative: expired); its PEM file, the key beside it.
    std::string Issue(const std::string& name, const std::string& altName, int days)
    {
        const std::string d = dir_.Path().string();
        std::ofstream(d + "/" + name + ".ext") << "subjectAltName=" << altName << "\n";
        Run("cd " + d + " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + name +
            ".key -out " + name + ".csr -subj '/CN=127.0.0.1' 2>/dev/null && openssl x509 -req -in " + name +
            ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -out " + name + ".pem -days " + std::to_string(days) +
            " -extfile " + name + ".ext 2>/dev/null");
        return d + "/" + name + ".pem";
    }
    // openssl's SHA-256 fingerprint of the certificate: "AB:CD:...".
    static std::string Fingerprint(const std::string& pem)
    {
        const std::string line = Run("openssl x509 -in " + pem + " -noout -fingerprint -sha256");
        const size_t equals = line.find('=');
        return equals == std::string::npos ? "" : line.substr(equals + 1, line.find('\n') - equals - 1);
    }

private:
    TempDir dir_;
};

// An https server on 127.0.0.1 with the certificate `pem` (its key beside
// it), run by this thread's main loop; it counts the requests that get
// through.
class TlsServer {
public:
    explicit TlsServer(const std::string& pem)
    {
        GError* error = nullptr;
        const std::string key = pem.substr(0, pem.size() - 4) + ".key";
        std::unique_ptr<GTlsCertificate, decltype(&g_object_unref)> certificate(
            g_tls_certificate_new_from_files(pem.c_str(), key.c_str(), &error), g_object_unref);
        if (!certificate) throw std::runtime_error(error->message);
        server_.reset(soup_server_new("tls-certificate", certificate.get(), nullptr));
        soup_server_add_handler(server_.get(), nullptr, Serve, &requests, nullptr);
        const auto options = SoupServerListenOptions(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY);
        if (!soup_server_listen_local(server_.get(), 0, options, &error)) throw std::runtime_error(error->message);
        GSList* uris = soup_server_get_uris(server_.get());
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    std::string Url(const std::string& host = "127.0.0.1") const
    {
        return "https://" + host + ":" + std::to_string(port_) + "/";
    }
    int requests = 0;

private:
    static void Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer count)
    {
        // The engine's own question for the site's icon is no page.
        if (std::string(path) != "/favicon.ico") ++*static_cast<int*>(count);
        static const char body[] = "<title>secret page</title><p>through";
        soup_server_message_set_status(message, 200, nullptr);
        soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, body, sizeof body - 1);
    }
    std::unique_ptr<SoupServer, decltype(&g_object_unref)> server_{nullptr, g_object_unref};
    int port_ = 0;
};

class Certificates : public BrowsingTest {
protected:
    std::string BodyText(TIEWindow* view) { return RunScript(view->WebBrowser1.Application(), "document.body.innerText"); }
    bool MarkedNotSecure()
    {
        return form->Addressbar->Entry().get_icon_name(Gtk::ENTRY_ICON_PRIMARY) == "dialog-warning-symbolic";
    }
    TestCA ca;
};

TEST_F(Certificates, TheRefusalSaysWhichProblemShowsTheCertificateAndGoesOnOnlyWhenTheUserSaysSo)
{
    OpenForm(true);
    const struct {
        const char* name;
        std::string altName;
        int days;
        std::string host;     // where it is asked for: each host is let through on its own
        std::string problem;  // the words of the page
    } cases[] = {
        {"expired", "IP:127.0.0.1", -1, "127.0.0.1", "証明書の有効期限が切れています。"},
        {"wronghost", "DNS:other.test", 30, "localhost", "証明書は別のサイトのものです"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pem = ca.Issue(c.name, c.altName, c.days);
        TlsServer server(pem);
        const std::string url = server.Url(c.host);
        TIEWindow* view = NewTab(url);
        ASSERT_TRUE(WaitPage(view, url, "この接続は安全ではありません"))
            << view->CurrentURL << " " << view->Caption() << " " << BodyText(view);
        const std::string text = BodyText(view);
        EXPECT_NE(text.find(c.problem), std::string::npos) << text;
        // The test's CA is nobody's the engine trusts.
        EXPECT_NE(text.find("証明書の発行者が信頼されていません。"), std::string::npos) << text;
        EXPECT_NE(text.find("CN=127.0.0.1"), std::string::npos) << text;
        EXPECT_NE(text.find("CN=Vornix Test CA"), std::string::npos) << text;
        const std::string fingerprint = TestCA::Fingerprint(pem);
        ASSERT_FALSE(fingerprint.empty());
        EXPECT_NE(text.find(fingerprint), std::string::npos) << text;
        EXPECT_EQ(server.requests, 0);
        EXPECT_FALSE(MarkedNotSecure());

        ASSERT_TRUE(WaitUntil([&] { return view->Notices().Shown() != nullptr; }, kPageTimeout));
        EXPECT_NE(view->Notices().Shown()->text.find(c.problem), std::string::npos);
        Gtk::Button& onward = *view->Notices().Buttons()[0];
        EXPECT_EQ(onward.get_label(), "危険性を理解して続行");
        const TPoint at = ScreenPos(onward, 5, 5);
        MovePointer(at.X, at.Y);
        PressButton();
        ReleaseButton();
        ASSERT_TRUE(WaitPage(view, url, "secret page"));
        EXPECT_EQ(server.requests, 1);
        EXPECT_EQ(view->Notices().Shown(), nullptr);
        EXPECT_EQ(view->WebBrowser1.Security(), TWebBrowser::TSecurity::NotSecure);
        EXPECT_TRUE(MarkedNotSecure());
        form->Tabs.CloseTab(*TabOf(view));
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(MarkedNotSecure());
    }
}

TEST_F(Certificates, AnAcceptedCertificateCountsForItsHostAloneAndNeverUnasked)
{
    OpenForm(true);
    TlsServer server(ca.Issue("site", "IP:127.0.0.1,DNS:localhost", 30));
    TIEWindow* view = NewTab(server.Url());
    ASSERT_TRUE(WaitPage(view, server.Url(), "この接続は安全ではありません"));
    ASSERT_TRUE(view->WebBrowser1.AcceptCertificate());
    ASSERT_TRUE(WaitPage(view, server.Url(), "secret page"));
    // Again at the host: let through for the rest of the run.
    TIEWindow* again = NewTab(server.Url() + "again");
    ASSERT_TRUE(WaitPage(again, server.Url() + "again", "secret page"));
    // The same certificate at another host name is asked about again.
    TIEWindow* other = NewTab(server.Url("localhost"));
    ASSERT_TRUE(WaitPage(other, server.Url("localhost"), "この接続は安全ではありません"));
    EXPECT_EQ(server.requests, 2);
    // Nothing to go on to from a page that refused nothing.
    EXPECT_FALSE(again->WebBrowser1.AcceptCertificate());
}

}  // namespace
