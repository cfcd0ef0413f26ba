// The seeded dice of the random tests: the same seed, the same run.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace tabkit::test {

struct Dice {
    std::mt19937 engine;
};

inline Dice dice_for(unsigned seed)
{
    return Dice{std::mt19937(seed)};
}

// A number from 0 to n - 1.
inline std::size_t below(Dice& dice, std::size_t n)
{
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(dice.engine);
}

inline bool coin(Dice& dice)
{
    return below(dice, 2) == 0;
}

inline std::uint8_t random_byte(Dice& dice)
{
    return static_cast<std::uint8_t>(below(dice, 256));
}

inline std::vector<std::uint8_t> random_bytes(Dice& dice, std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) {
        b = random_byte(dice);
    }
    return out;
}

}  // namespace tabkit::test
