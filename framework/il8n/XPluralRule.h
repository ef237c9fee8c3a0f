#pragma once
// Which plural form a count takes in one language, written as data in the language's
// table so that no language needs code of its own:
//
//   @plural,one: n % 10 = 1 and n % 100 != 11; few: n % 10 = 2..4 and n % 100 != 12..14; many
//
// Clauses are separated by ";" and tried in order. A clause is a form's name, ":" and a
// condition, or a form's name alone, which takes every count no earlier clause took. A
// condition joins relations with "and" and "or" ("and" binds tighter); a relation is
// "n", optionally "% m", then "=" or "!=", then a list of numbers and ranges "a..b"
// separated by commas. Counts no clause takes are "other". The forms are named zero, one,
// two, few, many and other. Without a rule a table counts as English does: "one: n = 1".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

class XPluralRule {
public:
    // The English rule.
    XPluralRule();
    // Throws XAssertException naming what is wrong in `text`.
    explicit XPluralRule(std::string_view text);

    // The form for a count: "one", "few", "many", "other" ...
    const std::string& Form(int64_t count) const;
    // Every form this rule can give, "other" included.
    std::vector<std::string> Forms() const;

private:
    struct Range {
        int64_t low = 0;
        int64_t high = 0;
    };
    struct Relation {
        int64_t modulus = 0;  // 0: the count itself
        bool equal = true;
        std::vector<Range> ranges;
        bool Holds(int64_t n) const;
    };
    // Relations joined by "and"; a condition is an "or" of these.
    using Conjunction = std::vector<Relation>;
    struct Clause {
        std::string form;
        std::vector<Conjunction> condition;  // empty: every count
    };
    std::vector<Clause> m_clauses;
};

}  // namespace Corvel
