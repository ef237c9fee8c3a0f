/*
 * Reads a plural rule into a list of clauses and picks the form for a count from them. The
 * constructor splits the text at ";" and a Reader walks through each clause, throwing at the first
 * thing that does not fit. A condition is stored as alternatives, each a list of relations that
 * must all hold. Form tries the clauses in order, so their order is part of the rule's meaning. An
 * empty condition marks a clause that takes every count, and the parser makes sure that such a
 * clause is the last.
 */
#include "framework/il8n/XPluralRule.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "framework/core/XException.h"

namespace Corvel {

namespace {

const std::string kOther = "other";
constexpr std::string_view kForms[] = {"zero", "one", "two", "few", "many", "other"};

// Reads one clause's tokens: words, numbers and the operators of the rule language.
class Reader {
public:
    Reader(std::string_view text, std::string_view clause) : m_text(text), m_clause(clause) {}

    void SkipBlanks() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
    }
    bool AtEnd() {
        SkipBlanks();
        return m_pos >= m_text.size();
    }
    // Moves past the token only when it is next; otherwise just blanks are skipped and the caller
    // can try another token. At the clause's end the compared piece is empty, so no token matches.
    bool Take(std::string_view token) {
        SkipBlanks();
        if (m_text.substr(m_pos, token.size()) != token) return false;
        m_pos += token.size();
        return true;
    }
    // Gives an empty word when the next character is not a letter, which the callers then reject
    // as not being the word they need.
    std::string_view Word() {
        SkipBlanks();
        size_t end = m_pos;
        while (end < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[end]))) ++end;
        std::string_view word = m_text.substr(m_pos, end - m_pos);
        m_pos = end;
        return word;
    }
    int64_t Number() {
        SkipBlanks();
        int64_t value = 0;
        auto [end, ec] =
            std::from_chars(m_text.data() + m_pos, m_text.data() + m_text.size(), value);
        // std::from_chars accepts a minus sign, so negative numbers are refused here. m_pos has
        // not moved yet, and the message quotes the text from the number on. Reading stops at the
        // first non-digit, which leaves the ".." of "2..4" for Take.
        if (ec != std::errc() || value < 0) Fail("a number (0 or more)");
        m_pos = size_t(end - m_text.data());
        return value;
    }
    [[noreturn]] void Fail(std::string_view expected) const {
        std::string rest(m_text.substr(m_pos, 20));
        throw XAssertException("the plural rule's clause \"" + std::string(m_clause) + "\" needs " +
                               std::string(expected) +
                               (rest.empty() ? " at its end" : " where it says \"" + rest + "\""));
    }

private:
    std::string_view m_text;
    std::string_view m_clause;
    size_t m_pos = 0;
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool XPluralRule::Relation::Holds(int64_t n) const {
    const int64_t value = modulus > 0 ? n % modulus : n;
    const bool inside = std::any_of(ranges.begin(), ranges.end(), [&](const Range& r) {
        return value >= r.low && value <= r.high;
    });
    // Being in one of the ranges has to agree with the operator. For "n % 100 != 12..14" and 13,
    // inside is true and equal is false, so the relation fails; for 22 both are false and it
    // holds.
    return inside == equal;
}

XPluralRule::XPluralRule() : XPluralRule("one: n = 1") {}

XPluralRule::XPluralRule(std::string_view text) {
    size_t pos = 0;
    while (pos <= text.size()) {
        // Without a further ";" find gives npos, and the minimum turns that into the end of the
        // text.
        size_t end = std::min(text.find(';', pos), text.size());
        const std::string_view clauseText = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (clauseText.empty()) {
            // An empty piece is accepted only as the last one, so "one: n = 1;" reads like the
            // same rule without its final ";". An empty text gives a rule with no clauses, under
            // which each count is "other".
            if (pos > text.size()) break;
            throw XAssertException("the plural rule has an empty clause (two \";\" in a row)");
        }
        if (!m_clauses.empty() && m_clauses.back().condition.empty())
            throw XAssertException("the plural rule's clause \"" + std::string(clauseText) +
                                   "\" comes after \"" + m_clauses.back().form +
                                   "\", which already takes every other count; put it first");
        Reader in(clauseText, clauseText);
        Clause clause;
        clause.form = std::string(in.Word());
        if (std::find(std::begin(kForms), std::end(kForms), clause.form) == std::end(kForms))
            in.Fail("a form's name first: zero, one, two, few, many or other");
        if (in.Take(":")) {
            // A clause with ":" gets its first alternative at once, so its condition is never
            // empty and cannot be mistaken for one that takes every count.
            clause.condition.emplace_back();
            while (true) {
                Relation relation;
                if (in.Word() != "n") in.Fail("\"n\"");
                if (in.Take("%")) {
                    relation.modulus = in.Number();
                    if (relation.modulus == 0) in.Fail("a modulus above 0");
                }
                if (in.Take("!="))
                    relation.equal = false;
                else if (!in.Take("="))
                    in.Fail("\"=\" or \"!=\"");
                do {
                    Range range;
                    // A single number is a range with equal ends: "1, 3..4" becomes 1 to 1 and 3
                    // to 4.
                    range.low = range.high = in.Number();
                    if (in.Take("..")) range.high = in.Number();
                    if (range.high < range.low) in.Fail("a range that goes upwards");
                    relation.ranges.push_back(range);
                } while (in.Take(","));
                clause.condition.back().push_back(std::move(relation));
                if (in.AtEnd()) break;
                const std::string_view join = in.Word();
                // "or" opens a new alternative, while "and" adds the next relation to the current
                // one; this is what makes "and" bind tighter.
                if (join == "or")
                    clause.condition.emplace_back();
                else if (join != "and")
                    in.Fail("\"and\", \"or\" or the clause's end");
            }
        } else if (!in.AtEnd()) {
            in.Fail("\":\" and a condition, or nothing after the form's name");
        }
        if (std::any_of(m_clauses.begin(), m_clauses.end(),
                        [&](const Clause& c) { return c.form == clause.form; }))
            throw XAssertException("the plural rule names the form \"" + clause.form +
                                   "\" twice; join its conditions with \"or\"");
        m_clauses.push_back(std::move(clause));
    }
}

const std::string& XPluralRule::Form(int64_t count) const {
    // Negative counts take the form of their magnitude, so -1 counts like 1. INT64_MIN has no
    // positive counterpart in 64 bits, and negating it would overflow, hence the replacement.
    const int64_t n = count == INT64_MIN ? INT64_MAX : count < 0 ? -count : count;
    // With "one: n % 10 = 1 and n % 100 != 11", 21 leaves 1 and 21 and is "one"; 11 leaves 1 and
    // 11, fails the second relation and goes on to the next clause.
    for (const Clause& clause : m_clauses) {
        if (clause.condition.empty()) return clause.form;
        for (const Conjunction& all : clause.condition)
            if (std::all_of(all.begin(), all.end(), [&](const Relation& r) { return r.Holds(n); }))
                return clause.form;
    }
    return kOther;
}

std::vector<std::string> XPluralRule::Forms() const {
    std::vector<std::string> forms;
    for (const Clause& clause : m_clauses) forms.push_back(clause.form);
    // "other" is added only when some count can fall through all the clauses and none of them
    // already names it: the default rule gives one and other, while a rule ending in a bare "many"
    // gets no addition.
    if (m_clauses.empty() || !m_clauses.back().condition.empty())
        if (std::find(forms.begin(), forms.end(), kOther) == forms.end()) forms.push_back(kOther);
    return forms;
}

}  // namespace Corvel
