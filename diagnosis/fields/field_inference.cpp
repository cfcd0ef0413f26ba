#include "field_inference.h"

#include <algorithm>
#include <string_view>

namespace tabkit {

namespace {

constexpr std::uint32_t LONGEST_FIELD = 254;
constexpr std::size_t COMMON_NUMBER = 24;  // the width writers give a real number
constexpr std::size_t LONGEST_NUMBER = 32;  // wider, values are text to readers

bool blank(std::uint8_t c)
{
    return c == ' ' || c == 0x00;
}

bool digit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

bool number_byte(std::uint8_t c)
{
    return digit(c) || c == '.' || c == '-' || c == '+';
}

// [+-] digits [. digits], a digit somewhere; `decimals` the digits behind the point.
bool plain_number(std::string_view text, int& decimals)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    bool digits = false;
    while (at < text.size() && digit(static_cast<std::uint8_t>(text[at]))) {
        ++at;
        digits = true;
    }
    decimals = -1;
    if (at < text.size() && text[at] == '.') {
        const std::size_t point = ++at;
        while (at < text.size() && digit(static_cast<std::uint8_t>(text[at]))) {
            ++at;
            digits = true;
        }
        decimals = static_cast<int>(at - point);
    }
    // An exponent: the digits behind the point are the mantissa's, and readers
    // that go by the count read a value with none as a whole number.
    if (digits && at + 1 < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        std::size_t k = at + 1;
        if (text[k] == '-' || text[k] == '+') {
            ++k;
        }
        const std::size_t from = k;
        while (k < text.size() && digit(static_cast<std::uint8_t>(text[k]))) {
            ++k;
        }
        if (k > from) {
            at = k;
            decimals = std::max(decimals, 1);
        }
    }
    return digits && at == text.size();
}

// The 'E' of a number's exponent at `k`: a digit before, a sign or a digit behind.
bool exponent_at(const SpanColumns& m, std::size_t row, std::size_t k, std::size_t end)
{
    const std::uint8_t c = m.at(row, k);
    if ((c != 'E' && c != 'e') || k == 0 || k + 1 >= end || !digit(m.at(row, k - 1))) {
        return false;
    }
    const std::uint8_t next = m.at(row, k + 1);
    return digit(next) || ((next == '-' || next == '+') && k + 2 < end && digit(m.at(row, k + 2)));
}

bool letter(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// The places where every record holds a digit before and a letter behind: a
// code that ends in digits glued to the text behind it ("MX02Baja"). Digits
// amid one word part at no place every record agrees on.
std::vector<bool> code_ends(const SpanColumns& m)
{
    std::vector<bool> ends(m.width + 1, false);
    for (std::size_t b = 1; b < m.width; ++b) {
        bool all = m.rows > 0;
        for (std::size_t r = 0; r < m.rows && all; ++r) {
            all = digit(m.at(r, b - 1)) && letter(m.at(r, b));
        }
        ends[b] = all;
    }
    return ends;
}

// Where a row's values run into each other: a cut between `b - 1` and `b`
// splits a value. Values are runs of bytes that are not blank; numbers glued
// together part behind as many decimals as the last of them has.
void mark_values(const SpanColumns& m, std::size_t row, const std::vector<bool>& code_ends, std::vector<int>& straddled)
{
    std::size_t s = 0;
    while (s < m.width) {
        if (blank(m.at(row, s))) {
            ++s;
            continue;
        }
        std::size_t t = s;
        while (t < m.width && !blank(m.at(row, t))) {
            ++t;
        }
        bool numeric = true;
        std::vector<std::size_t> points;
        std::vector<std::size_t> exponents;
        for (std::size_t k = s; k < t; ++k) {
            if (exponent_at(m, row, k, t)) {
                exponents.push_back(k);
            } else {
                numeric = numeric && number_byte(m.at(row, k));
            }
            if (m.at(row, k) == '.') {
                points.push_back(k);
            }
        }
        std::vector<std::size_t> parts;  // cuts inside the run
        if (numeric) {
            for (std::size_t k = s + 1; k < t; ++k) {
                const bool signed_exponent = std::find(exponents.begin(), exponents.end(), k - 1) != exponents.end();
                if ((m.at(row, k) == '-' || m.at(row, k) == '+') && !signed_exponent) {
                    parts.push_back(k);  // a sign begins a number
                }
            }
            // A number with an exponent has one digit before its point: it begins there.
            for (const std::size_t p : points) {
                const bool exponent_behind = std::any_of(exponents.begin(), exponents.end(), [&](std::size_t e) {
                    return e > p && std::none_of(points.begin(), points.end(), [&](std::size_t q) { return q > p && q < e; });
                });
                if (exponent_behind && p >= s + 2 && digit(m.at(row, p - 1))) {
                    parts.push_back(m.at(row, p - 2) == '-' ? p - 2 : p - 1);
                }
            }
            if (points.size() >= 2 && exponents.empty()) {
                const std::size_t decimals = t - 1 - points.back();
                for (std::size_t p = 0; p + 1 < points.size(); ++p) {
                    const std::size_t cut = points[p] + decimals + 1;
                    if (decimals > 0 && cut < points[p + 1]) {
                        parts.push_back(cut);
                    }
                }
            }
        }
        bool number_before = true;  // bytes s to b - 1 are a number's
        for (std::size_t b = s + 1; b < t; ++b) {
            number_before = number_before && number_byte(m.at(row, b - 1));
            // A number with text glued behind it.
            const bool number_then_text = !numeric && digit(m.at(row, b - 1)) && !number_byte(m.at(row, b)) &&
                                          (number_before || code_ends[b]);
            if (!number_then_text && std::find(parts.begin(), parts.end(), b) == parts.end()) {
                ++straddled[b];
            }
        }
        s = t;
    }
}

bool date_value(std::span<const std::uint8_t> v)
{
    for (const std::uint8_t c : v) {
        if (!digit(c)) {
            return false;
        }
    }
    const auto two = [&](std::size_t k) { return (v[k] - '0') * 10 + (v[k + 1] - '0'); };
    return two(0) * 100 + two(2) >= 1000 && two(4) >= 1 && two(4) <= 12 && two(6) >= 1 && two(6) <= 31;
}

// The type every record's bytes in [start, start + length) read as.
InferredField typed(const SpanColumns& m, std::uint32_t start, std::uint32_t length)
{
    InferredField field{start, length, 'C', 0, Inference::no_signal};
    bool any = false;
    bool logical = length == 1;
    bool date = length == 8;
    bool number = true;
    int decimals = -1;  // the most behind a point; readers that go by the count then read every value
    bool right_aligned = true;
    for (std::size_t r = 0; r < m.rows; ++r) {
        const auto value = std::span<const std::uint8_t>(m.bytes).subspan(r * m.width + start, length);
        std::size_t first = 0;
        std::size_t last = value.size();
        while (first < last && blank(value[first])) {
            ++first;
        }
        while (last > first && blank(value[last - 1])) {
            --last;
        }
        if (first == last) {
            continue;
        }
        any = true;
        right_aligned = right_aligned && last == value.size();
        const std::string_view text(reinterpret_cast<const char*>(value.data()) + first, last - first);
        logical = logical && std::string_view("TtFfYyNn?").find(text[0]) != std::string_view::npos;
        date = date && date_value(value);
        int here = -1;
        number = number && plain_number(text, here);
        decimals = std::max(decimals, here);
    }
    if (!any) {
        return field;
    }
    field.told = Inference::values;
    if (logical) {
        field.type = 'L';
    } else if (date) {
        field.type = 'D';
    } else if (number && length <= LONGEST_NUMBER) {
        field.type = 'N';
        // A point among the values needs decimals, for readers that take a count of 0 for whole numbers.
        const int most = static_cast<int>(length) - 2;
        field.decimals = static_cast<std::uint8_t>(std::clamp(decimals, 0, std::max(most, 0)));
        if (decimals > 0 && field.decimals == 0) {
            field.type = 'C';
            field.told = Inference::text;
        }
    } else {
        field.told = Inference::text;
    }
    (void)right_aligned;
    return field;
}

// The column one past the last byte that is not blank of [start, end), where
// every record's ends there, as numbers do (and text of one length); 0 where
// they end in other columns or all are blank.
std::size_t aligned_end(const SpanColumns& m, std::size_t start, std::size_t end)
{
    std::size_t column = 0;
    for (std::size_t r = 0; r < m.rows; ++r) {
        for (std::size_t k = end; k > start; --k) {
            if (!blank(m.at(r, k - 1))) {
                if (column != 0 && k != column) {
                    return 0;
                }
                column = k;
                break;
            }
        }
    }
    return column;
}

// Text ends right before `at` in some record.
bool text_before(const SpanColumns& m, std::size_t at)
{
    for (std::size_t r = 0; r < m.rows; ++r) {
        const std::uint8_t c = m.at(r, at - 1);
        if (!blank(c) && !number_byte(c)) {
            return true;
        }
    }
    return false;
}

// Every record's value ending right before `at` begins in one column: a
// code of one length, where a number's first digit moves with its size.
bool one_length_before(const SpanColumns& m, std::size_t at)
{
    std::size_t first = 0;
    for (std::size_t r = 0; r < m.rows; ++r) {
        std::size_t k = at;
        while (k > 0 && !blank(m.at(r, k - 1))) {
            --k;
        }
        if (k == at || (r > 0 && k != first)) {
            return false;
        }
        first = k;
    }
    return m.rows > 0;
}

struct Cut {
    std::size_t at = 0;
    std::size_t width = 0;  // the run of cut places it was chosen from: the wider, the surer
};

// One cut in each run of places where no value is split; within a run,
// blanks go to a field whose values end at its end (numbers), else to the
// field before.
std::vector<Cut> cuts_of(const SpanColumns& m, const std::vector<int>& straddled, const std::vector<std::size_t>& forced)
{
    std::vector<Cut> cuts;
    std::size_t end = m.width;  // the end of the field right of the next cut
    std::size_t b = m.width;
    while (b > 1) {
        --b;
        if (straddled[b] != 0 || std::find(forced.begin(), forced.end(), b) != forced.end()) {
            continue;
        }
        std::size_t g0 = b;
        while (g0 > 1 && straddled[g0 - 1] == 0 && std::find(forced.begin(), forced.end(), g0 - 1) == forced.end()) {
            --g0;
        }
        const std::size_t g1 = b;
        for (const std::size_t f : forced) {
            end = f > g1 && f < end ? f : end;
        }
        // Blanks at the span's start or end belong to the field there.
        bool before = false;
        for (std::size_t r = 0; r < m.rows && !before; ++r) {
            for (std::size_t k = 0; k < g0 && !before; ++k) {
                before = !blank(m.at(r, k));
            }
        }
        bool after = false;
        for (std::size_t r = 0; r < m.rows && !after; ++r) {
            for (std::size_t k = g1; k < end && !after; ++k) {
                after = !blank(m.at(r, k));
            }
        }
        if (before && after) {
            // Before a number, the number takes the blanks; behind text (or a code
            // of digits of one length, where they would make it longer than a
            // number is) only up to a number field's common width, the rest
            // padding what is before. Values of one length blank-padded behind
            // are a code after text, but a number after a number, and a field of
            // blanks behind it.
            std::size_t at = g1;
            const std::size_t aligned = aligned_end(m, g0, end);
            const bool text = text_before(m, g0);
            if (aligned == end) {
                at = text || (end - g0 > LONGEST_NUMBER && one_length_before(m, g0))
                         ? std::min(g1, std::max(g0, end > COMMON_NUMBER ? end - COMMON_NUMBER : 0))
                         : g0;
            } else if (aligned != 0) {
                at = text ? g1 : g0;
            }
            // A forced cut right beside the run where it would cut at its edge
            // is the cut: a field of a byte blank in every record between is none.
            const auto blank_beside = [&](std::size_t column, std::size_t cut) {
                if (std::find(forced.begin(), forced.end(), cut) == forced.end()) {
                    return false;
                }
                for (std::size_t r = 0; r < m.rows; ++r) {
                    if (!blank(m.at(r, column))) {
                        return false;
                    }
                }
                return true;
            };
            if (!(at == g0 && blank_beside(g0 - 1, g0 - 1)) && !(at == g1 && g1 + 1 < m.width && blank_beside(g1, g1 + 1))) {
                cuts.push_back({at, g1 - g0 + 1});
            }
            end = at;
        }
        b = g0;
    }
    std::reverse(cuts.begin(), cuts.end());
    return cuts;
}

std::vector<InferredField> fields_between(const SpanColumns& m, const std::vector<std::size_t>& cuts)
{
    std::vector<InferredField> fields;
    std::size_t start = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t end = k < cuts.size() ? cuts[k] : m.width;
        fields.push_back(typed(m, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)));
        start = end;
    }
    return fields;
}

// Eight columns that hold a date in every record that is not blank there,
// leftmost first, none overlapping: D fields, wherever their neighbours
// are glued to them.
std::vector<std::size_t> date_columns(const SpanColumns& m)
{
    std::vector<std::size_t> starts;
    for (std::size_t s = 0; s + 8 <= m.width;) {
        std::size_t dates = 0;
        bool all = true;
        for (std::size_t r = 0; r < m.rows && all; ++r) {
            const auto value = std::span<const std::uint8_t>(m.bytes).subspan(r * m.width + s, 8);
            if (date_value(value)) {
                ++dates;
            } else {
                all = std::all_of(value.begin(), value.end(), blank);
            }
        }
        if (all && dates > 0) {
            starts.push_back(s);
            s += 8;
        } else {
            ++s;
        }
    }
    return starts;
}

// A column of logicals glued to the values around it: one of TtFfYyNn? or a
// blank in every record, true and false both among them, no letter right
// before it in most records (text ending there, or a number or a date).
// Enough records to rule out a column of words that happen to begin so.
std::vector<std::size_t> logical_columns(const SpanColumns& m)
{
    constexpr std::size_t RECORDS_THAT_TELL = 10;
    std::vector<std::size_t> found;
    if (m.rows < RECORDS_THAT_TELL) {
        return found;
    }
    for (std::size_t c = 0; c < m.width; ++c) {
        bool all = true;
        bool yes = false;
        bool no = false;
        std::size_t padded = 0;
        for (std::size_t r = 0; r < m.rows && all; ++r) {
            const std::uint8_t v = m.at(r, c);
            all = blank(v) || std::string_view("TtFfYyNn?").find(static_cast<char>(v)) != std::string_view::npos;
            yes = yes || std::string_view("TtYy").find(static_cast<char>(v)) != std::string_view::npos;
            no = no || std::string_view("FfNn").find(static_cast<char>(v)) != std::string_view::npos;
            padded += c == 0 || !letter(m.at(r, c - 1)) ? 1U : 0U;
        }
        if (all && yes && no && padded * 2 > m.rows) {
            found.push_back(c);
        }
    }
    return found;
}

// Right-aligned numbers glued to the number behind them: a column that holds
// a digit in every record, followed by a blank in some, the number's last
// digit, and by a digit or a sign in the rest, where the next number fills
// its field. Inside a right-aligned number no blank follows a digit; inside
// text, letters do somewhere. Enough records to rule out chance.
std::vector<std::size_t> number_ends(const SpanColumns& m)
{
    constexpr std::size_t RECORDS_THAT_TELL = 10;
    std::vector<std::size_t> found;
    if (m.rows < RECORDS_THAT_TELL) {
        return found;
    }
    for (std::size_t c = 0; c + 1 < m.width; ++c) {
        bool digits = true;
        bool blank_behind = false;
        bool glued = false;
        for (std::size_t r = 0; r < m.rows && digits; ++r) {
            const std::uint8_t next = m.at(r, c + 1);
            digits = digit(m.at(r, c)) && (blank(next) || digit(next) || next == '-' || next == '+');
            // A number from its first byte on: text that ends in digits is no number.
            for (std::size_t k = c; k > 0 && digits && !blank(m.at(r, k - 1)); --k) {
                digits = number_byte(m.at(r, k - 1));
            }
            blank_behind = blank_behind || blank(next);
            glued = glued || !blank(next);
        }
        if (digits && blank_behind && glued) {
            found.push_back(c + 1);
        }
    }
    return found;
}

// Where every row's values are marked, and the cuts dates and logicals force.
std::vector<std::size_t> forced_cuts(const SpanColumns& columns, std::vector<int>& straddled)
{
    straddled.assign(columns.width + 1, 0);
    const std::vector<bool> ends = code_ends(columns);
    for (std::size_t r = 0; r < columns.rows; ++r) {
        mark_values(columns, r, ends, straddled);
    }
    // Dates are cut out first, and no cut falls inside one.
    std::vector<std::size_t> forced;
    for (const std::size_t s : date_columns(columns)) {
        for (const std::size_t at : {s, s + 8}) {
            if (at > 0 && at < columns.width && std::find(forced.begin(), forced.end(), at) == forced.end()) {
                forced.push_back(at);
            }
        }
        for (std::size_t b = s + 1; b < s + 8; ++b) {
            straddled[b] = static_cast<int>(columns.rows) + 1;
        }
    }
    for (const std::size_t at : number_ends(columns)) {
        if (std::find(forced.begin(), forced.end(), at) == forced.end() && straddled[at] <= static_cast<int>(columns.rows)) {
            forced.push_back(at);
        }
    }
    // Logicals hold letters, so they lie in no date.
    for (const std::size_t c : logical_columns(columns)) {
        for (const std::size_t at : {c, c + 1}) {
            if (at < columns.width && std::find(forced.begin(), forced.end(), at) == forced.end()) {
                forced.push_back(at);
            }
        }
    }
    std::sort(forced.begin(), forced.end());
    return forced;
}

}  // namespace

std::vector<InferredField> infer_fields(const SpanColumns& columns, std::size_t fields)
{
    if (fields == 0 || columns.width < fields || columns.width > fields * LONGEST_FIELD || columns.rows == 0) {
        return {};
    }
    std::vector<int> straddled;
    std::vector<std::size_t> forced = forced_cuts(columns, straddled);
    if (forced.size() + 1 > fields) {
        forced.clear();  // more dates and logicals than lost fields: they are none
    }
    std::vector<Cut> found = cuts_of(columns, straddled, forced);
    // More places to cut than lost descriptors: the narrowest runs go first.
    while (found.size() + forced.size() + 1 > fields && !found.empty()) {
        std::size_t weakest = 0;
        for (std::size_t k = 1; k < found.size(); ++k) {
            if (found[k].width < found[weakest].width) {
                weakest = k;
            }
        }
        found.erase(found.begin() + static_cast<long>(weakest));
    }
    std::vector<std::size_t> cuts = forced;
    for (const Cut& cut : found) {
        cuts.push_back(cut.at);
    }
    std::sort(cuts.begin(), cuts.end());
    // Fewer: cut the longest field where the fewest values are split, the
    // rightmost of those; first any field longer than a field can be.
    std::vector<InferredField> inferred = fields_between(columns, cuts);
    while (inferred.size() < fields ||
           std::any_of(inferred.begin(), inferred.end(), [](const InferredField& f) { return f.length > LONGEST_FIELD; })) {
        std::size_t longest = 0;
        for (std::size_t k = 1; k < inferred.size(); ++k) {
            if (inferred[k].length > inferred[longest].length) {
                longest = k;
            }
        }
        const InferredField& field = inferred[longest];
        if (field.length < 2 || inferred.size() >= fields) {
            return {};
        }
        std::size_t best = field.start + field.length - 1;
        for (std::size_t b = field.start + field.length - 1; b > field.start; --b) {
            const bool fits = b - field.start <= LONGEST_FIELD || field.length <= LONGEST_FIELD;
            if (fits && straddled[b] < straddled[best]) {
                best = b;
            }
        }
        cuts.push_back(best);
        std::sort(cuts.begin(), cuts.end());
        inferred = fields_between(columns, cuts);
        for (InferredField& f : inferred) {
            if (f.start == best || f.start + f.length == best) {
                f.told = f.told == Inference::values ? Inference::values : Inference::no_signal;
            }
        }
    }
    return inferred;
}

std::size_t told_field_count(const SpanColumns& columns)
{
    if (columns.width == 0 || columns.rows == 0) {
        return 0;
    }
    std::vector<int> straddled;
    const std::vector<std::size_t> forced = forced_cuts(columns, straddled);
    return cuts_of(columns, straddled, forced).size() + forced.size() + 1;
}

}  // namespace tabkit
