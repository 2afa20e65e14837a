/*
 * Checks a JSON document against a schema held in memory and returns each mismatch as a path and a
 * message, such as "$.problems[2]: lacks \"title\"". Each call to errors clears the list held in
 * errors_, then check walks the schema from the root, applying every keyword of a schema object to
 * the same value. Check recurses into properties and array items, extending the path as it goes. A
 * $ref is looked up in the root's $defs and checked at the same path. Because the error list is a
 * member, a single SchemaCheck cannot be used by two calls at once.
 */
#pragma once
// A validator of the JSON Schema keywords that host/results.schema.json uses:
// $ref into #/$defs, type, const, enum, required, properties,
// additionalProperties (false), items, minItems, maxItems and minimum. Any other
// keyword is reported, so the schema cannot come to rely on a keyword that is
// not checked here.
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumbor::host::checks {

class SchemaCheck {
 public:
  using json = nlohmann::json;
  // The whole schema is kept, since every $ref is resolved against its top-level $defs.
  explicit SchemaCheck(json schema) : root_(std::move(schema)) {}

  // An empty result means the document matched; the returned vector is a copy, so the next call
  // cannot change it.
  std::vector<std::string> errors(const json& doc) {
    errors_.clear();
    check(root_, doc, "$");
    return errors_;
  }

 private:
  // "integer" only matches numbers stored as integers, so 3.0 parsed from "3.0" fails it, while
  // "number" takes both; an unknown type name never matches.
  static bool has_type(const json& v, const std::string& t) {
    if (t == "object") return v.is_object();
    if (t == "array") return v.is_array();
    if (t == "string") return v.is_string();
    if (t == "boolean") return v.is_boolean();
    if (t == "null") return v.is_null();
    if (t == "integer") return v.is_number_integer();
    if (t == "number") return v.is_number();
    return false;
  }

  void fail(const std::string& where, const std::string& what) {
    errors_.push_back(where + ": " + what);
  }

  // Only "#/$defs/NAME" is supported, and NAME is used whole as one key, so "#/$defs/a/b" looks up
  // the key "a/b". A missing definition throws from at().
  const json& resolve(const std::string& ref) {
    const std::string prefix = "#/$defs/";
    if (ref.rfind(prefix, 0) != 0) throw std::runtime_error("unsupported $ref " + ref);
    return root_.at("$defs").at(ref.substr(prefix.size()));
  }

  // Keywords are applied one after another with no early return, so a value failing both type and
  // enum gets two errors.
  void check(const json& s, const json& v, const std::string& where) {
    static const std::set<std::string> annotations = {"$schema", "$id", "title", "description",
                                                      "$defs"};
    for (const auto& [key, value] : s.items()) {
      if (annotations.count(key) != 0) continue;
      if (key == "$ref") {
        // The referenced schema is checked at the same path and alongside any sibling keywords of
        // this schema object.
        check(resolve(value.get<std::string>()), v, where);
      } else if (key == "type") {
        bool any = false;
        if (value.is_string()) {
          any = has_type(v, value.get<std::string>());
        } else {
          // A list of types passes if any one of them matches, e.g. ["number", "null"] accepts 2.5
          // and null.
          for (const auto& t : value) any = any || has_type(v, t.get<std::string>());
        }
        if (!any) fail(where, "is not of type " + value.dump());
      } else if (key == "const") {
        if (v != value) fail(where, "is not " + value.dump());
      } else if (key == "enum") {
        bool found = false;
        for (const auto& e : value) found = found || e == v;
        if (!found) fail(where, v.dump() + " is none of " + value.dump());
      } else if (key == "required") {
        // On a value that is not an object, required and properties are skipped; reporting the
        // wrong kind of value is left to the type keyword.
        if (!v.is_object()) continue;
        for (const auto& name : value) {
          if (!v.contains(name.get<std::string>())) fail(where, "lacks " + name.dump());
        }
      } else if (key == "properties") {
        if (!v.is_object()) continue;
        for (const auto& [name, sub] : value.items()) {
          if (v.contains(name)) check(sub, v.at(name), where + "." + name);
        }
      } else if (key == "additionalProperties") {
        // Only the value false is acted on; true, or a schema given here, lets any extra property
        // through.
        if (!v.is_object() || value != false) continue;
        // Only names in this same schema object's properties count; properties reached through a
        // sibling $ref are not seen.
        const json& props = s.contains("properties") ? s.at("properties") : json::object();
        for (const auto& [name, ignored] : v.items()) {
          if (!props.contains(name)) fail(where, "has the unknown property " + name);
        }
      } else if (key == "items") {
        if (!v.is_array()) continue;
        for (std::size_t i = 0; i < v.size(); ++i) {
          check(value, v[i], where + "[" + std::to_string(i) + "]");
        }
      } else if (key == "minItems") {
        if (v.is_array() && v.size() < value.get<std::size_t>()) fail(where, "has too few items");
      } else if (key == "maxItems") {
        if (v.is_array() && v.size() > value.get<std::size_t>()) fail(where, "has too many items");
      } else if (key == "minimum") {
        // The bound is inclusive: a value equal to the minimum passes.
        if (v.is_number() && v.get<double>() < value.get<double>()) fail(where, "is below minimum");
      } else {
        // An unchecked keyword becomes an error rather than being ignored.
        fail(where, "schema keyword " + key + " is not checked by this validator");
      }
    }
  }

  json root_;
  std::vector<std::string> errors_;
};

}  // namespace lumbor::host::checks
