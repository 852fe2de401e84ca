// Recognises the two module formats the player accepts and checks their structure before the
// decoder sees them: every count within the format's limits and every declared block (header,
// patterns, instruments, sample data) inside the given bytes. The decoder itself tolerates
// truncated files and knows many more formats; checking first keeps both out.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ModuleFormat {
    invalid,
    extended,     // Extended Module, format version 0x0104
    fourChannel,  // "M.K.", "M!K!", "FLT4" or "4CHN": 31 samples, 4 channels
    multiChannel, // "6CHN", "8CHN", "16CH" and the like: the same layout with more channels
};

ModuleFormat checkModule(const uint8_t* bytes, size_t length);

// For files given by the user, which may be in any format the decoder reads: bytes that carry
// the signature of a format checked above must pass that check, Scream Tracker 3 and Impulse
// Tracker modules a check that every block they point to lies inside the bytes; other formats
// are left to the decoder. Null when the bytes may go on to the decoder, else why they may not.
const char* checkUserModule(const uint8_t* bytes, size_t length);

// The short name of the four most common formats: "XM", "MOD", "S3M" or "IT"; null for others.
const char* moduleFormatName(const uint8_t* bytes, size_t length);
