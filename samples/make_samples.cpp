// Writes the sample tables of the README's rescue, byte by byte from the
// dBASE III layout:
//   CUSTOMER.DBF  12 records, but its count says 3 (an interrupted append)
//   CUSTSND.DBF   a sound, empty table of the same structure
//   ORDERS.DBF    8 records behind an intro wrecked by garbage
// Usage: make_samples DIRECTORY
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Field {
    const char* name;
    char type;
    std::uint8_t length;
    std::uint8_t decimals;
};

// Lowest byte first, as the format stores its numbers: 225 in two bytes becomes E1 00.
void put_le(Bytes& out, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

Bytes header(const std::vector<Field>& fields, std::uint32_t count)
{
    // The 1 is the deletion mark in front of the fields: customers come to 1 + 5 + 20 + 15 + 8 + 1
    // + 10 = 60 bytes. The records built in main must be padded to exactly this length, or the
    // later ones drift out of place.
    unsigned record_size = 1;
    for (const Field& f : fields) {
        record_size += f.length;
    }
    // The year is stored as years since 1900, so 125 is 2025.
    Bytes out{0x03, 125, 11, 2};  // last updated 2025-11-02
    put_le(out, count, 4);
    // 32 bytes of intro, 32 for each field and 1 for the terminator: six fields give 225, the
    // offset of the first record.
    put_le(out, static_cast<std::uint32_t>(32 * fields.size() + 33), 2);
    put_le(out, record_size, 2);
    out.resize(32, 0);
    for (const Field& f : fields) {
        Bytes slot(32, 0);
        // At most ten characters are copied, so byte 10 stays zero and ends the name.
        for (std::size_t i = 0; f.name[i] != '\0' && i < 10; ++i) {
            slot[i] = static_cast<std::uint8_t>(f.name[i]);
        }
        slot[11] = static_cast<std::uint8_t>(f.type);
        slot[16] = f.length;
        slot[17] = f.decimals;
        out.insert(out.end(), slot.begin(), slot.end());
    }
    out.push_back(0x0D);
    return out;
}

// `right` sets the text against the right edge, as numbers are stored: "1001" in five columns gets
// one blank in front. Longer text is cut, which keeps the record length fixed.
std::string pad(const std::string& text, std::size_t width, bool right)
{
    if (text.size() >= width) {
        return text.substr(0, width);
    }
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

bool write_file(const std::string& path, const Bytes& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; it also reports a
    // failure when the last buffer goes out.
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: make_samples DIRECTORY\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];

    const std::vector<Field> customer_fields{
        {"CUSTNO", 'N', 5, 0}, {"NAME", 'C', 20, 0}, {"CITY", 'C', 15, 0},
        {"SINCE", 'D', 8, 0},  {"ACTIVE", 'L', 1, 0}, {"BALANCE", 'N', 10, 2}};
    const char* names[] = {"Ada Lindqvist", "Borys Nowak",   "Chiara Conti", "Dmitri Orlov",
                           "Elif Kaya",     "Femi Adeyemi",  "Grete Hansen", "Hiro Tanaka",
                           "Ines Duarte",   "Jonas Berg",    "Kalinda Ray",  "Luca Romano"};
    const char* cities[] = {"Uppsala", "Gdansk", "Torino", "Kazan", "Izmir", "Lagos",
                            "Aarhus",  "Sendai", "Braga",  "Bergen", "Perth", "Napoli"};
    Bytes customers;
    for (int i = 0; i < 12; ++i) {
        // Runs from 1234.10 to 11981.87, within the ten columns of BALANCE.
        const std::string balance = std::to_string(1234 + 977 * i) + "." +
                                    std::to_string(10 + 7 * i).substr(0, 2);
        // The fifth record carries the deletion mark. SINCE is built from pieces, with i % 9
        // holding the month to one digit behind its zero: i = 0 gives 20100115, i = 11 gives
        // 20210315.
        const std::string record = std::string(i == 4 ? "*" : " ") +
                                   pad(std::to_string(1001 + i), 5, true) + pad(names[i], 20, false) +
                                   pad(cities[i], 15, false) + "20" + std::to_string(10 + i) + "0" +
                                   std::to_string(1 + i % 9) + "15" + (i % 3 == 0 ? "F" : "T") +
                                   pad(balance, 10, true);
        customers.insert(customers.end(), record.begin(), record.end());
    }
    // The count of 3 is the damage in this sample; all twelve records still follow.
    Bytes customer = header(customer_fields, 3);
    customer.insert(customer.end(), customers.begin(), customers.end());
    customer.push_back(0x1A);

    Bytes sound = header(customer_fields, 0);
    sound.push_back(0x1A);

    const std::vector<Field> order_fields{
        {"ORDERNO", 'N', 6, 0}, {"CUSTNO", 'N', 5, 0}, {"ITEM", 'C', 24, 0},
        {"QTY", 'N', 4, 0},     {"PRICE", 'N', 9, 2},  {"ORDERED", 'D', 8, 0}};
    const char* items[] = {"Fountain pen, black", "Ledger, 200 pages", "Ink, blue-black",
                           "Blotting paper",      "Letter opener",     "Desk lamp",
                           "Paper clips, 500",    "Rubber stamp"};
    Bytes orders = header(order_fields, 8);
    for (int i = 0; i < 8; ++i) {
        // Steps of 5 modulo 12 reach eight different customers, 1001, 1006, 1011, 1004 and so on,
        // all of them in CUSTOMER.DBF.
        const std::string record = std::string(" ") + pad(std::to_string(50001 + i), 6, true) +
                                   pad(std::to_string(1001 + (i * 5) % 12), 5, true) +
                                   pad(items[i], 24, false) + pad(std::to_string(1 + i * 3), 4, true) +
                                   pad(std::to_string(3 + i * 4) + ".95", 9, true) + "2025100" +
                                   std::to_string(1 + i);
        orders.insert(orders.end(), record.begin(), record.end());
    }
    orders.push_back(0x1A);
    const char garbage[] = "C:\\>COPY CON ORDERS.DBF overwrite";  // what a mistyped command left
    // Exactly the 32 bytes of the intro are overwritten, its count and sizes among them; the
    // descriptors from byte 32 on and the records stay whole. The text must hold at least 32
    // characters.
    for (std::size_t i = 0; i < 32; ++i) {
        orders[i] = static_cast<std::uint8_t>(garbage[i]);
    }

    const bool ok = write_file(dir + "/CUSTOMER.DBF", customer) &&
                    write_file(dir + "/CUSTSND.DBF", sound) && write_file(dir + "/ORDERS.DBF", orders);
    if (!ok) {
        std::fprintf(stderr, "make_samples: cannot write the samples into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
