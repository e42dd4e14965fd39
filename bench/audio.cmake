# The sound's costs (clip generation, one frame of audio with every channel busy) as fractions of
# the frame budget. Included by bench/CMakeLists.txt.
add_executable(nm_audio_bench audio_bench.cpp)
target_link_libraries(nm_audio_bench PRIVATE nm_content benchmark::benchmark)
