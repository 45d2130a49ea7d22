#pragma once

// Owners for the libsecret and GLib objects the Secret Service stores use. Included only by
// .cpp files, so no libsecret type reaches a public header.

#include <cstddef>
#include <initializer_list>
#include <libsecret/secret.h>
#include <memory>
#include <QtGlobal>

namespace signet::libsecret {

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct TableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using TablePtr = std::unique_ptr<GHashTable, TableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;
using ListPtr = std::unique_ptr<GList, ListFree>;

// An attribute table that owns copies of its keys and values.
inline TablePtr newTable() {
    return TablePtr(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
}

inline void put(GHashTable* table, const char* key, const char* value) {
    g_hash_table_insert(table, g_strdup(key), g_strdup(value));
}

// The attribute's text, empty when the item has none.
inline const char* lookup(GHashTable* table, const char* key) {
    const auto* value = static_cast<const char*>(g_hash_table_lookup(table, key));
    return value ? value : "";
}

// A schema with the given attributes; the unused entries stay zero, which ends the list.
inline SecretSchema makeSchema(const char* name, std::initializer_list<SecretSchemaAttribute> attributes) {
    SecretSchema schema{};
    schema.name = name;
    schema.flags = SECRET_SCHEMA_NONE;
    Q_ASSERT(attributes.size() < std::size(schema.attributes));
    std::size_t index = 0;
    for (const SecretSchemaAttribute& attribute : attributes) {
        if (index + 1 == std::size(schema.attributes)) {
            break;
        }
        schema.attributes[index++] = attribute;
    }
    return schema;
}

} // namespace signet::libsecret
