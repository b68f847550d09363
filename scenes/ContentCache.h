// Content files parsed once per engine run: every world rebuilds the gameplay scene from the same island and
// layout, and parsing them again each time cost more than the whole rest of the rebuild.
//
// A parsed form is kept per file, per parsed type and per context (a digest of whatever else the parse's
// checks read), with the text it came from (its length and a 64-bit digest): a file edited under
// --content-dir is parsed afresh at its next read and its new form replaces the old one, so the cache holds
// one form per file however often it is edited. A text that fails to parse throws as before and is never
// kept. The cache lives in an engine slot and goes with the engine, so a new engine (a new start of the game)
// parses again; a form handed out stays valid while its holder keeps the pointer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <utility>

#include "engine/Engine.h"
#include "scenes/Content.h"

namespace scenes {

/// A 64-bit digest of a text, which with its length tells one version of a file from another. Digests chain:
/// `TextDigest(b, TextDigest(a))` stands for the texts a then b.
uint64_t TextDigest(std::string_view text, uint64_t seed = 0x243f6a8885a308d3ull);
/// A count as a context, for a parse whose checks depend on a number from another file.
inline uint64_t ContextDigest(size_t count) {
    return static_cast<uint64_t>(count);
}

/// The parsed content files of one engine run.
class ContentCache {
  public:
    /// The engine run's cache.
    static ContentCache& Of(engine::Engine& engine);

    /// `parse(text, file)` as a T: parsed when this run has no form of `file` under `context` yet, or its
    /// form came from another text; otherwise the form kept. A parse that throws keeps nothing and leaves
    /// the form before it in place.
    template <class T, class Parse>
    std::shared_ptr<const T> Get(std::string_view file, std::string_view text, Parse&& parse,
                                 uint64_t context = 0) {
        Form& form = forms_[Slot{std::type_index(typeid(T)), std::string(file), context}];
        const uint64_t digest = TextDigest(text);
        if (form.parsed && form.length == text.size() && form.digest == digest)
            return std::static_pointer_cast<const T>(form.parsed);
        ++parses_;
        std::shared_ptr<const T> parsed = std::make_shared<const T>(std::forward<Parse>(parse)(text, file));
        form = {text.size(), digest, parsed};
        return parsed;
    }

    /// Parses run so far (a kept form costs none).
    size_t parses() const { return parses_; }
    /// Forms kept.
    size_t size() const;

  private:
    struct Slot {
        std::type_index type;
        std::string file;
        uint64_t context;
        bool operator<(const Slot& o) const {
            return std::tie(type, file, context) < std::tie(o.type, o.file, o.context);
        }
    };
    struct Form {
        size_t length = 0;
        uint64_t digest = 0;
        std::shared_ptr<const void> parsed;  // null until a parse of this slot succeeds
    };
    std::map<Slot, Form> forms_;
    size_t parses_ = 0;
};

/// Content file `file` (content::Read) parsed by `parse(text, file)`, through the engine run's cache.
template <class T, class Parse>
std::shared_ptr<const T> ParsedContent(engine::Engine& engine, std::string_view file, Parse&& parse) {
    return ContentCache::Of(engine).Get<T>(file, content::Read(file), std::forward<Parse>(parse));
}

/// Content file `file` parsed by `parse(text, file, context)`, whose checks also read `context` (a count from
/// another file), through the engine run's cache.
template <class T, class Parse, class Context>
std::shared_ptr<const T> ParsedContent(engine::Engine& engine, std::string_view file, Parse&& parse,
                                       const Context& context) {
    return ContentCache::Of(engine).Get<T>(
        file, content::Read(file),
        [&](std::string_view text, std::string_view name) { return parse(text, name, context); },
        ContextDigest(context));
}

/// Content file `file` parsed by `parse(text, file, makeContext())`, whose checks also read what
/// `makeContext` makes (the names already in a scene), through the engine run's cache. `digest` stands for
/// what it would make, so that a kept form costs no call of `makeContext`.
template <class T, class Parse, class MakeContext>
std::shared_ptr<const T> ParsedContent(engine::Engine& engine, std::string_view file, Parse&& parse,
                                       uint64_t digest, MakeContext&& makeContext) {
    return ContentCache::Of(engine).Get<T>(
        file, content::Read(file),
        [&](std::string_view text, std::string_view name) { return parse(text, name, makeContext()); },
        digest);
}

}  // namespace scenes
