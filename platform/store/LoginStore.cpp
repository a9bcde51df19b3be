/*
 * Stores, finds, lists and deletes log-ins as Secret Service items through libsecret's blocking
 * calls. Origin, realm and user are attributes to search by; the password is the item's secret.
 * Find and All share Search, which hands over items newest first and loads passwords only on
 * request. Keep throws when storing fails, while a failed search looks the same as finding no
 * log-ins.
 */
#include "platform/store/LoginStore.h"

#include <libsecret/secret.h>

#include "platform/base/Error.h"

namespace {
const SecretSchema* Schema()
{
    // With SECRET_SCHEMA_NONE the schema's name takes part in matching, so even an empty attribute
    // table matches only items of this schema. All and Forget("") rely on that.
    static const SecretSchema schema = {
        TLoginStore::kSchema,
        SECRET_SCHEMA_NONE,
        {
            {"origin", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"realm", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

std::string Attribute(GHashTable* attributes, const char* name)
{
    const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name));
    return value ? value : "";
}

// The items of `attributes` (names and values, ending in null), the most
// recently changed first; with their secrets when `secrets`.
template <typename Each>
void Search(GHashTable* attributes, bool secrets, Each each)
{
    // Without SECRET_SEARCH_ALL only one match would come back, leaving the sort nothing to order.
    // SECRET_SEARCH_UNLOCK can make the desktop ask the user to unlock the keyring.
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                      (secrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
    GError* error = nullptr;
    GList* found = secret_password_searchv_sync(Schema(), attributes, flags, nullptr, &error);
    // On failure `found` is null, which is an empty GList, so the steps below do nothing.
    g_clear_error(&error);
    found = g_list_sort(found, [](gconstpointer a, gconstpointer b) {
        const guint64 ta = secret_retrievable_get_modified(SECRET_RETRIEVABLE(const_cast<gpointer>(a)));
        const guint64 tb = secret_retrievable_get_modified(SECRET_RETRIEVABLE(const_cast<gpointer>(b)));
        // Compared, not subtracted, as a 64-bit difference does not fit an int. Times 100 and 200
        // give 1, which puts 200 first.
        return ta > tb ? -1 : ta < tb ? 1 : 0;
    });
    for (GList* it = found; it; it = it->next) {
        auto* item = SECRET_RETRIEVABLE(it->data);
        GHashTable* kept = secret_retrievable_get_attributes(item);
        TLogin login{Attribute(kept, "origin"), Attribute(kept, "realm"), Attribute(kept, "user"), ""};
        g_hash_table_unref(kept);
        if (secrets) {
            SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, nullptr);
            // An item whose secret cannot be fetched is passed over, so Find goes on to the next
            // newest.
            if (!value) continue;
            login.password = secret_value_get_text(value) ? secret_value_get_text(value) : "";
            secret_value_unref(value);
        }
        if (!each(std::move(login))) break;
    }
    g_list_free_full(found, g_object_unref);
}

GHashTable* Attributes()
{
    // The table has no free functions and only borrows its strings, so they must outlive it.
    return g_hash_table_new(g_str_hash, g_str_equal);
}
}  // namespace

bool TLoginStore::Available()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    // Also sets `error` back to null, as the next call requires.
    g_clear_error(&error);
    if (!service) return false;
    // A bus without the service answers with an error here.
    const bool answered = secret_service_load_collections_sync(service, nullptr, &error);
    g_clear_error(&error);
    g_object_unref(service);
    return answered;
}

std::optional<TLogin> TLoginStore::Find(const std::string& origin, const std::string& realm)
{
    GHashTable* attributes = Attributes();
    g_hash_table_insert(attributes, const_cast<char*>("origin"), const_cast<char*>(origin.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("realm"), const_cast<char*>(realm.c_str()));
    std::optional<TLogin> login;
    Search(attributes, true, [&](TLogin found) {
        login = std::move(found);
        return false;
    });
    g_hash_table_unref(attributes);
    return login;
}

void TLoginStore::Keep(const TLogin& login)
{
    const std::string label = "Vornix: " + login.user + " (" + login.origin + ", " + login.realm + ")";
    GError* error = nullptr;
    // Storing with the same three attributes replaces the item, while another user of the same
    // realm gets an item of its own. The names must match those in Schema, and null ends the list.
    secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), login.password.c_str(), nullptr,
                               &error, "origin", login.origin.c_str(), "realm", login.realm.c_str(), "user",
                               login.user.c_str(), nullptr);
    if (!error) return;
    const std::string message = error->message;
    g_error_free(error);
    throw Exception("パスワードを保存できませんでした。" + message);
}

std::vector<TLogin> TLoginStore::All()
{
    GHashTable* attributes = Attributes();
    std::vector<TLogin> logins;
    Search(attributes, false, [&](TLogin found) {
        logins.push_back(std::move(found));
        return true;
    });
    g_hash_table_unref(attributes);
    return logins;
}

void TLoginStore::Forget(const std::string& origin)
{
    GHashTable* attributes = Attributes();
    // Only the origin is given, so its log-ins go for every realm and user.
    if (!origin.empty()) g_hash_table_insert(attributes, const_cast<char*>("origin"), const_cast<char*>(origin.c_str()));
    GError* error = nullptr;
    secret_password_clearv_sync(Schema(), attributes, nullptr, &error);
    g_clear_error(&error);
    g_hash_table_unref(attributes);
}
