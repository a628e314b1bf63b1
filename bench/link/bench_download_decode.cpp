// The download path after the last byte has arrived: the received buffer turned into hex
// text, the check and the sample decoder, for the largest log a logger can hold.
#include "uComPortBasic.h"

#include <benchmark/benchmark.h>

namespace {

// Builds the reply a logger would send for 65 535 records: a fixed four-byte prefix, a four-byte
// length, 12-byte records and a two-byte checksum, 786 430 bytes in all.
QByteArray LargestDownloadReply()
{
    constexpr int records = 65535;
    QByteArray reply = QByteArray::fromHex("abcd0000");
    // The length counts the record bytes plus the two checksum bytes: 65 535 × 12 + 2 = 786 422,
    // written low byte first.
    const uint32_t n = records * 12 + 2;
    for (int i = 0; i < 4; ++i)
        reply.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    for (int i = 0; i < records; ++i) {
        const int minutes = i;
        // Bytes 2 to 4 follow the record index as day 1 to 28, hour and minute; byte 6 keeps only
        // the low byte of 200 to 349, and bytes 8 and 9 hold 450 to 749 low byte first.
        const uint8_t rec[12] = {24,
                                 5,
                                 static_cast<uint8_t>(1 + (minutes / 1440) % 28),
                                 static_cast<uint8_t>((minutes / 60) % 24),
                                 static_cast<uint8_t>(minutes % 60),
                                 0,
                                 static_cast<uint8_t>((200 + i % 150) & 0xFF),
                                 0,
                                 static_cast<uint8_t>((450 + i % 300) & 0xFF),
                                 static_cast<uint8_t>((450 + i % 300) >> 8),
                                 0x94,
                                 0x27};
        reply.append(reinterpret_cast<const char *>(rec), 12);
    }
    // The checksum adds every byte before it, prefix and length included; only its low 16 bits are
    // appended, low byte first.
    uint32_t sum = 0;
    for (char c : reply)
        sum += static_cast<uint8_t>(c);
    reply.append(static_cast<char>(sum & 0xFF)).append(static_cast<char>((sum >> 8) & 0xFF));
    return reply;
}

void BM_DownloadPath(benchmark::State &state)
{
    const QByteArray rx = LargestDownloadReply();
    TComPortCmd cmd;
    for (auto _ : state) {
        cmd.ReplyText = TextToHex(rx);
        // A reply that fails the check or gives a different record count marks the run as an error
        // instead of timing a partial decode.
        if (!cmd.CheckDownload() || cmd.RecordCount != 65535)
            state.SkipWithError("the reply did not pass the check");
        cmd.DecodeSamples(1);
        benchmark::DoNotOptimize(cmd.DataSet.Values.data());
    }
    state.SetBytesProcessed(state.iterations() * rx.size());
}
BENCHMARK(BM_DownloadPath)->Unit(benchmark::kMillisecond);

// Times the hex conversion alone, so what BM_DownloadPath takes beyond it is the check and the
// decoder.
void BM_TextToHexOnly(benchmark::State &state)
{
    const QByteArray rx = LargestDownloadReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextToHex(rx));
}
BENCHMARK(BM_TextToHexOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
