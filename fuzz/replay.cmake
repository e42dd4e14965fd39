# The replay file reader.
nm_fuzzer(fuzz_replay fuzz_replay.cpp nm_game)
