// Ed25519 (RFC 8032) verification of release manifests, through libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vexa_pdf_reader::update {

using VerifyingKey = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

// The key from 64 hex digits (either case), refused unless it is a point of
// the curve's main subgroup that is not of small order.
std::optional<VerifyingKey> load_verifying_key(std::string_view hex);

// Exactly 128 hex digits, either letter case.
std::optional<Signature> decode_signature(std::string_view hex);

bool signature_matches(const VerifyingKey& key, std::span<const std::uint8_t> message, const Signature& signature);

}  // namespace vexa_pdf_reader::update
