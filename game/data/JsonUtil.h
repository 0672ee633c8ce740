#pragma once
// Turns the root array of a JSON file into a list of objects, one parser call per element.

#include <memory>
#include <vector>

#include <rapidjson/document.h>

namespace kobrisk {

/// Builds one object of type T from one array element.
template <typename T> class IJsonParser {
public:
    virtual ~IJsonParser() = default;
    /// A new object for the element, or null to skip it.
    virtual std::unique_ptr<T> parse(const rapidjson::Value& value) = 0;
};

class JsonUtil {
public:
    /// The parsed objects for the elements of the file's root array, in array order, skipped
    /// elements left out. A missing file, text that does not parse or a root that is not an
    /// array gives an empty list (and one log line).
    template <typename T> static std::vector<std::unique_ptr<T>> read(const char* path, IJsonParser<T>& parser) {
        std::vector<std::unique_ptr<T>> list;
        rapidjson::Document document;
        if (!readRootArray(path, document)) return list;
        for (rapidjson::SizeType i = 0; i < document.Size(); ++i) {
            if (auto object = parser.parse(document[i])) list.push_back(std::move(object));
        }
        return list;
    }

    /// Parses the file into the document; true only when its root is an array.
    static bool readRootArray(const char* path, rapidjson::Document& document);
};

}  // namespace kobrisk
