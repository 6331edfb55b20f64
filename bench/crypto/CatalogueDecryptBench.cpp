// Opening a 10,000-record catalogue: the envelope is decrypted in one call, then every field of
// every record in its own call, each deriving its key again. The reference decrypts the same
// bytes with raw EVP and a cached key; the program prints each case as a ratio against it.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "bench/support/MedianRatioReporter.h"

namespace {

using zorvik::Const;
using zorvik::CryptoHelper;

constexpr int kRecords = 10000;
const std::vector<std::string> kFieldNames{"Id", "Title", "Category", "Thumb", "Zip", "Bundle"};

struct Catalogue {
    std::string envelope;             // Base64 of the whole encrypted file
    std::vector<std::string> fields;  // Base64 of every encrypted field, in record order
    std::vector<std::vector<unsigned char>> rawMessages;  // the same ciphertexts, decoded
};

std::vector<unsigned char> decodeBase64(const std::string& text) {
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    const int length =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    const std::size_t fill = text.size() - (text.find_last_not_of('=') + 1);
    bytes.resize(static_cast<std::size_t>(length) - fill);
    return bytes;
}

Catalogue makeCatalogue() {
    const CryptoHelper::Key fieldKey = CryptoHelper::deriveKey(Const::test_pass);
    const CryptoHelper::Key fileKey = CryptoHelper::deriveKey(Const::homeContent_json_DecriptPass);
    const CryptoHelper::Vector iv = CryptoHelper::zeroVector();
    Catalogue catalogue;
    nlohmann::json records = nlohmann::json::array();
    for (int i = 0; i < kRecords; ++i) {
        const std::string id = std::to_string(i);
        const std::map<std::string, std::string> plain{
            {"Id", id},
            {"Title", "Template number " + id},
            {"Category", std::to_string(i % 24)},
            {"Thumb", "thumb_" + id + ".jpg"},
            {"Zip", "template_" + id + ".zip"},
            {"Bundle", "theme_bundle_" + id},
        };
        nlohmann::json record;
        for (const std::string& name : kFieldNames) {
            const std::string cipher = CryptoHelper::EncryptString(plain.at(name), fieldKey, iv);
            record[name] = cipher;
            catalogue.fields.push_back(cipher);
        }
        records.push_back(std::move(record));
    }
    catalogue.envelope =
        CryptoHelper::EncryptString(nlohmann::json{{"data", records}}.dump(), fileKey, iv);
    catalogue.rawMessages.push_back(decodeBase64(catalogue.envelope));
    for (const std::string& field : catalogue.fields) {
        catalogue.rawMessages.push_back(decodeBase64(field));
    }
    return catalogue;
}

const Catalogue& catalogue() {
    static const Catalogue instance = makeCatalogue();
    return instance;
}

// The app's path: decrypt the file, parse it, decrypt every field of every record.
void BM_OpenCatalogue(benchmark::State& state) {
    const Catalogue& data = catalogue();
    for (auto _ : state) {
        const nlohmann::json file = nlohmann::json::parse(
            CryptoHelper::encryptName(data.envelope, Const::homeContent_json_DecriptPass));
        std::size_t characters = 0;
        for (const nlohmann::json& record : file.at("data")) {
            for (const std::string& name : kFieldNames) {
                characters +=
                    CryptoHelper::encryptName(record.at(name).get<std::string>(), Const::test_pass)
                        .size();
            }
        }
        benchmark::DoNotOptimize(characters);
    }
}

// The same decryptions without the JSON parse.
void BM_DecryptOnly(benchmark::State& state) {
    const Catalogue& data = catalogue();
    for (auto _ : state) {
        std::size_t characters =
            CryptoHelper::encryptName(data.envelope, Const::homeContent_json_DecriptPass).size();
        for (const std::string& field : data.fields) {
            characters += CryptoHelper::encryptName(field, Const::test_pass).size();
        }
        benchmark::DoNotOptimize(characters);
    }
}

// Our Base64 and cipher objects per call, but the two keys derived once: the cost of deriving
// the key on every call is the gap to BM_DecryptOnly.
void BM_DecryptCachedKeys(benchmark::State& state) {
    const Catalogue& data = catalogue();
    const CryptoHelper::Key fileKey = CryptoHelper::deriveKey(Const::homeContent_json_DecriptPass);
    const CryptoHelper::Key fieldKey = CryptoHelper::deriveKey(Const::test_pass);
    const CryptoHelper::Vector iv = CryptoHelper::zeroVector();
    for (auto _ : state) {
        std::size_t characters = CryptoHelper::DecryptString(data.envelope, fileKey, iv).size();
        for (const std::string& field : data.fields) {
            characters += CryptoHelper::DecryptString(field, fieldKey, iv).size();
        }
        benchmark::DoNotOptimize(characters);
    }
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

struct CipherDeleter {
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};

// Reference: raw EVP over the already decoded bytes, one context, keys derived once.
void BM_ReferenceRawEvp(benchmark::State& state) {
    const Catalogue& data = catalogue();
    const CryptoHelper::Key fileKey = CryptoHelper::deriveKey(Const::homeContent_json_DecriptPass);
    const CryptoHelper::Key fieldKey = CryptoHelper::deriveKey(Const::test_pass);
    const CryptoHelper::Vector iv = CryptoHelper::zeroVector();
    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    const std::unique_ptr<EVP_CIPHER, CipherDeleter> cipher(
        EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
    std::vector<unsigned char> output(data.rawMessages.front().size() + 16);
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < data.rawMessages.size(); ++i) {
            const std::vector<unsigned char>& message = data.rawMessages[i];
            int length = 0;
            int finalLength = 0;
            if (EVP_DecryptInit_ex2(context.get(), cipher.get(),
                                    (i == 0 ? fileKey : fieldKey).data(), iv.data(),
                                    nullptr) != 1 ||
                EVP_DecryptUpdate(context.get(), output.data(), &length, message.data(),
                                  static_cast<int>(message.size())) != 1 ||
                EVP_DecryptFinal_ex(context.get(), output.data() + length, &finalLength) != 1) {
                state.SkipWithError("raw EVP decryption failed");
                return;
            }
            bytes += static_cast<std::size_t>(length + finalLength);
        }
        benchmark::DoNotOptimize(bytes);
    }
}

BENCHMARK(BM_ReferenceRawEvp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptCachedKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    catalogue();  // build the fixture before timing starts
    zorvik::bench::MedianRatioReporter reporter("BM_ReferenceRawEvp");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatios();
    return 0;
}
