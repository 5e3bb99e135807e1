// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* mixcore: Tabulon's audio engine.
 *
 * One rhythm loop at a time, held as a 32-bit stereo master buffer into which notes are
 * pasted (and taken out again by pasting them with the volume negated), a reverb buffer of
 * the same shape, looped playback beat by beat with position callbacks, WAV reading and
 * export, and a few sample effects.
 *
 * A flat C interface over one engine-wide state. Units: 44100 frames per second; a frame is
 * one left/right pair; positions are frame numbers from 0; buffer lengths inside the engine
 * count single channel values (entries), two per frame. Every float-to-integer conversion
 * truncates toward zero, which is what makes removal by negated volume exact.
 *
 * No C++ exception ever leaves one of these functions.
 */
#ifndef MIXCORE_H
#define MIXCORE_H

#include <stdint.h>

#if defined(_WIN32)
#define MIXCORE_API __declspec(dllexport)
#else
#define MIXCORE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Engine state, master loop and note pasting ------------------------------------- */

/* Allocates the master and reverb buffers for a loop of `frames` frames, the two playback
 * chunks of `beat_frames` frames and the loop-end fade ramp. Returns 0; returns 1 when
 * memory runs out, leaving the engine with no buffers. Callers free_buffers() first. */
MIXCORE_API int32_t alloc_buffers(int32_t frames, int32_t beat_frames);
/* Releases every buffer alloc_buffers made; a second call releases nothing. Returns 0. */
MIXCORE_API int32_t free_buffers(void);
/* Adds one note into the master loop. volume is note volume x volume_multiple, negative to
 * remove the note again; pan -1..1; pitch is the playback-rate ratio (1.0: own pitch). */
MIXCORE_API int32_t paste_buffer(const int16_t* samples, int32_t count, int32_t position,
                                 int16_t channels, float volume, float pan, float pitch);
/* paste_buffer of the same note at each of npositions positions, leaving the loop exactly as
 * the separate pastes would. In seamless mode a sound longer than the loop is folded round it
 * once and each position adds the fold, so the work grows with the sound's length once and
 * with the loop's length per position. */
MIXCORE_API int32_t paste_buffer_at(const int16_t* samples, int32_t count, const int32_t* positions,
                                    int32_t npositions, int16_t channels, float volume, float pan, float pitch);
/* The gain paste_buffer gives a note of this paste volume before panning, on its
 * exponential loudness curve: 0 below one whole step, volume_multiple for a volume of
 * volume_multiple (a full note). The sign of volume is ignored. */
MIXCORE_API float paste_loudness(float volume, float volume_multiple);
/* Stores the divisor of paste volumes; returns the 32 bits of m unchanged. */
MIXCORE_API int32_t set_volume_multiple(float m);
/* Stores the largest WAV data size verify_wavefile accepts; returns n. */
MIXCORE_API int32_t set_maxbufferbytes(int32_t n);
/* Master volume for playback, clamped into 0..1 and stored squared. */
MIXCORE_API void set_volume(float v);
/* Brings output_scale up to date with the loudest mixed value; returns that peak. */
MIXCORE_API int32_t set_scale(void);
/* Largest absolute value among count values (0 when count <= 0). */
MIXCORE_API int32_t find_buffer_max(const int16_t* values, int32_t count);
/* Entries of the loop-end fade ramp (882 once buffers exist, 0 before). */
MIXCORE_API int32_t overflow_size(void);
/* Copies the fade ramp's float bit patterns into dest (overflow_size() entries). */
MIXCORE_API void overflow_dump(int32_t* dest);
/* Seamless loop mode, off (0) by default. On (any other value): paste_buffer folds the
 * sound past the loop's end back to its start, as often as the sound needs (positions
 * outside the loop wrap too); the reverb is circular (see the delay lines below); playback
 * started from then on and master_to_wavefile do not fade at the loop's end. Off:
 * everything as before. The mode applies to pastes and reverb builds made after the call,
 * so a caller that switches it takes its notes out before and puts them back after.
 * Returns the mode now set (0 or 1). */
MIXCORE_API uint8_t set_seamless_loop(uint8_t flag);
MIXCORE_API uint8_t seamless_loop(void);
/* 1 when seamless mode is on and the last reverb build could not get the memory for its two
 * turns, so the reverb ran over one turn only (not the circular reverb the mode asks for). */
MIXCORE_API uint8_t seamless_reverb_short_of_memory(void);
/* Stops playback and releases the platform's preparation of every playback buffer. */
MIXCORE_API void dll_signoff(void);

/* Inspection: copy up to `capacity` entries of the master (or reverb) buffer into dest and
 * return the number of entries the buffer holds (0 when no buffers exist). Lets callers and
 * tests check the loop bit for bit without touching the engine's memory. */
MIXCORE_API int32_t copy_master_buffer(int32_t* dest, int32_t capacity);
MIXCORE_API int32_t copy_reverb_buffer(int32_t* dest, int32_t capacity);

/* ---- WAV sample reading ------------------------------------------------------------- */

/* Header check of a canonical 44-byte RIFF/WAVE header; 0 or an error code. */
#define MIXCORE_WAV_OK 0
#define MIXCORE_WAV_NOT_PCM 1
#define MIXCORE_WAV_BAD_RIFF_SIZE 2
#define MIXCORE_WAV_BAD_CHANNELS 3
#define MIXCORE_WAV_BAD_RATE 4
#define MIXCORE_WAV_BAD_BITS 5
#define MIXCORE_WAV_BAD_BLOCK_ALIGN 6
#define MIXCORE_WAV_BAD_BYTE_RATE 7
#define MIXCORE_WAV_NOT_RIFF 10
#define MIXCORE_WAV_NOT_WAVE 11
#define MIXCORE_WAV_NOT_FMT 12
#define MIXCORE_WAV_BAD_FMT_SIZE 13
/* verify_wavefile_len only: shorter than 44 bytes, a negative data size, or data that runs
 * past the bytes held. */
#define MIXCORE_WAV_TRUNCATED 14
#define MIXCORE_WAV_TOO_LARGE 100

/* Reads the first 44 bytes only. */
MIXCORE_API int32_t verify_wavefile(const uint8_t* file);
/* The same checks on an image of `length` bytes, plus MIXCORE_WAV_TRUNCATED. Never reads
 * past `length`. */
MIXCORE_API int32_t verify_wavefile_len(const uint8_t* file, int32_t length);
/* Number of int16 values extract_data writes (at 44100 frames per second). */
MIXCORE_API int32_t prepped_size(const uint8_t* file);
MIXCORE_API int32_t prepped_size_test(const uint8_t* file, int32_t ignored);
/* Converts the data to 16-bit values at 44100 Hz; returns the channel count, or 3 (and
 * writes nothing) for an unsupported sample rate or any other header it cannot convert
 * (prepped_size then tells 0). Reads no further than the data size the header declares. */
MIXCORE_API int32_t extract_data(const uint8_t* file, int16_t* dest);
MIXCORE_API int32_t extract_data_test(const uint8_t* file, int16_t* dest, int32_t ignored);

/* ---- Sample effects (one working session at a time) ---------------------------------- */

MIXCORE_API void buffer_to_session(const int16_t* samples, int32_t count, int16_t channels);
MIXCORE_API void session_distort(float exponent);
MIXCORE_API void filter_session(float a, float b, float c);
MIXCORE_API void session_delay(const int16_t* samples, int32_t delay, float gain, float rate,
                               float depth, float phase);
MIXCORE_API void session_modulate(float rate, float depth, float phase);
MIXCORE_API void session_tail_fade(int32_t count);
MIXCORE_API void session_dump(int16_t* dest);
MIXCORE_API void filter_buffer(int32_t* values, int32_t count, float a, float b, float c);
MIXCORE_API void distort_buffer(int16_t* values, int32_t count, float exponent);

/* ---- Reverb delay lines -------------------------------------------------------------- */

/* Line types: 0 loop + reverb (echoes of echoes), 1 loop only, 2 reverb only (feedback).
 * In seamless mode the lines and the reverb filter run over two turns of the loop (the
 * master loop twice over, a build started empty by delay_buffer_clear, or by the first line
 * after a mode change or a new loop) and the reverb buffer holds the second turn, so the
 * echoes of the loop's end are heard at its start; delays up to twice the loop act. The
 * second turn is copied out when the reverb is next read (set_scale, copy_reverb_buffer,
 * play_start, master_to_wavefile). */
MIXCORE_API void delay_buffer_clear(void);
MIXCORE_API void delay_line_execute(int32_t delay, float gain, int32_t type);
MIXCORE_API void delay_line_channel(int32_t delay, float gain, int32_t type, int16_t channel);
/* One delay line of a list: delay in frames, gain, line type, channel 0 left, 1 right,
 * 2 both. */
typedef struct mixcore_delay_line {
    int32_t delay;
    float gain;
    int32_t type;
    int16_t channel;
} mixcore_delay_line;
/* Clears the reverb buffer and runs `count` lines over it in order, all in one pass over the
 * loop: the same buffer, bit for bit, as delay_buffer_clear followed by delay_line_execute
 * (channel 2) or delay_line_channel for each line, including their edges (a line that would
 * do nothing alone does nothing here). Also brings the output scale's peak up to date for
 * the present reverb_amp, in the same pass, so set_reverbamp belongs before it. */
MIXCORE_API void delay_lines_build(const mixcore_delay_line* lines, int32_t count);
/* Whether delay_lines_build keeps, beside the reverb, the lines' states along the loop, so
 * that the build after an edit recomputes only the frames the edit changed (non-zero, the
 * default). A program that builds the reverb once and never edits the loop (a one-shot
 * render) passes 0 and saves that memory and its copies; every build is then whole. The
 * reverb is the same either way. */
MIXCORE_API void keep_rebuild_checkpoints(int32_t keep);
MIXCORE_API void set_reverbamp(float amp);
MIXCORE_API void filter_execute(float a, float b, float c, int32_t which);
MIXCORE_API uint8_t reverb_on(uint8_t flag);

/* ---- Loop playback and position callback --------------------------------------------- */

/* Prepares the sound card output on a thread of its own and returns at once: the sound
 * system is initialised and its devices probed, work that would otherwise fall on the first
 * start. Called once at program start; later calls, and calls while MIXCORE_AUDIO names
 * another device, do nothing. A missing device is not reported here: the first start still
 * fails as without it. Returns 0. */
MIXCORE_API int32_t sound_output_prepare(void);

/* Called with (bar, beat) of the beat that starts to sound; (999999, 1) at a start. */
typedef void (*mixcore_position_callback)(int32_t bar, int32_t beat);

MIXCORE_API mixcore_position_callback reg_callback_func(mixcore_position_callback callback);
/* 0 when the loop plays, 1 when the output could not be opened or the first chunk queued. */
MIXCORE_API int32_t play_start(int32_t bars, int32_t beats_per_bar);
/* As play_start, but the loop starts at the beat holding start_frame (a frame of the loop,
 * normally the first frame of a bar); a frame outside the loop starts it at frame 0. The
 * start notice is (999999, bar of that beat) and the beats go on from there. */
MIXCORE_API int32_t play_start_at(int32_t bars, int32_t beats_per_bar, int32_t start_frame);
/* The preview of a sample of count values and 1 or 2 channels: the stereo values the loop
 * plays for one note of it alone at full volume, centred, at its own pitch, with the note's
 * loudest value at 90 % of full scale. Returns the number of values (two per frame) and,
 * when dest is not null, writes them there; 0 for no sample or another channel count. */
MIXCORE_API int32_t preview_note(const int16_t* samples, int32_t count, int16_t channels, int16_t* dest);
/* Plays count values once (data must stay valid until the preview ends); 0 or 1. */
MIXCORE_API int32_t play_buffer(const int16_t* data, int32_t count, int16_t channels);
MIXCORE_API int32_t play_stop(void);
/* As play_stop, but the loop's output device stays open, silent and with nothing queued, so
 * that the play_start or play_start_at that follows (after an edit of the loop) starts at
 * once instead of opening the device again. play_stop, play_buffer, free_buffers and
 * dll_signoff close it. Returns 0. */
MIXCORE_API int32_t play_stop_for_restart(void);
MIXCORE_API int32_t buffer_stop(void);
MIXCORE_API int32_t master_stop(void);
MIXCORE_API int32_t test_buffer_reset(void);
MIXCORE_API int32_t test_buffer_close(void);
MIXCORE_API int32_t test_master_reset(void);
MIXCORE_API int32_t test_master_close(void);
/* One-shot timers set and not yet run. */
MIXCORE_API int32_t prop_num_timers(void);
/* Fault for tests: every virtual wave device opened after this call stops playing once it
 * has played `frames` frames, as a sound card whose server died: its queued chunks are
 * never reported played until a stop hands them back. 0 or less plays normally. Returns 0. */
MIXCORE_API int32_t test_device_stall(int32_t frames);

/* ---- WAV export ---------------------------------------------------------------------- */

MIXCORE_API void stamp_wav_header(uint8_t* image);
/* Size in bytes of the whole WAV image of one pass of the loop in the given format. */
MIXCORE_API int32_t wavefile_output_size(int16_t channels, int32_t sample_rate,
                                         int16_t bytes_per_sample);
/* Renders one pass of the loop with its reverb, faded over its last 441 output frames
 * unless the loop is seamless, into image (wavefile_output_size bytes). */
MIXCORE_API void master_to_wavefile(uint8_t* image, int16_t channels, int32_t sample_rate,
                                    int16_t bytes_per_sample);
/* One part of the mix, for stems that add up to it: MIXCORE_PART_DRY the master loop without
 * its reverb, MIXCORE_PART_REVERB the reverb return alone, weighted by reverb_amp. Rendered as
 * master_to_wavefile renders the mix (same format, size and loop-end fade) but at the given
 * output scale, normally the mix's (current_output_scale() after master_to_wavefile), times
 * the steady level limiter's gains of the last set_scale (the mix's, so a part is limited
 * exactly where the mix is), and with values past full scale held there. With
 * MIXCORE_PART_NO_FADE added, a loop that is not seamless is not faded at its end either:
 * the passes before the last of a longer file. */
#define MIXCORE_PART_DRY 0
#define MIXCORE_PART_REVERB 1
#define MIXCORE_PART_NO_FADE 0x100
MIXCORE_API void part_to_wavefile(uint8_t* image, int16_t channels, int32_t sample_rate,
                                  int16_t bytes_per_sample, int32_t part, float scale);

/* ---- JACK output ---------------------------------------------------------------------- */

/* The loop as the JACK client "Tabulon" with ports out_L, out_R and midi_out, following the
 * JACK transport: the host's bar 1, beat 1 is the loop's start, its tempo is followed
 * between 80 and 160 beats per minute and folded by 2 into that range from 40 and up to
 * 320, beyond which (or without a tempo) the loop keeps its own. Separate from play_start:
 * the caller hands over the loop as played and the client plays it in the server's thread. */

/* One MIDI message of the loop, at its place in beats from the loop's start. */
typedef struct mixcore_midi_event {
    double beat;
    uint8_t size;
    uint8_t bytes[3];
} mixcore_midi_event;

typedef struct mixcore_jack_status {
    int32_t open;         /* a client is open */
    int32_t server_lost;  /* the server went away; close and open again once one runs */
    int32_t playing;      /* the loop sounded in the last period */
    uint64_t xruns;
    double beat;   /* the loop's phase at the last period, in beats */
    double tempo;  /* the loop's tempo in beats per minute */
    double fold;   /* loop beats per host beat: 2, 1 or 0.5; 0 at the rhythm's own tempo */
} mixcore_jack_status;

/* Opens the client on the running server (JACK_DEFAULT_SERVER names it), never starting
 * one; with connect_automatically, connects the audio to the first two physical playback
 * ports. 0 when open (or already open); 1 when it could not be opened: jackout_error
 * tells why. */
MIXCORE_API int32_t jackout_open(int32_t connect_automatically);
/* Closes the client; all its loops are released. */
MIXCORE_API void jackout_close(void);
/* The server's frames per second, 0 when no client is open. */
MIXCORE_API int32_t jackout_sample_rate(void);
/* Hands a loop over: `frames` frames of interleaved stereo 16-bit values at 44100 Hz (one
 * pass as played), `beats` beats long, at the rhythm's own tempo own_bpm, with its MIDI
 * messages in beat order. Resampled to the server's rate on the caller's thread; the client
 * takes it over at its current phase within one period. 0, or 1 when no client is open or
 * the loop is empty. */
MIXCORE_API int32_t jackout_set_loop(const int16_t* values, int32_t frames, double beats, double own_bpm,
                                         const mixcore_midi_event* events, int32_t count);
/* Following the transport (on by default): plays while it rolls and jackout_play(1) holds;
 * keep_looping_when_stopped plays on while it stands. Off: plays at the own tempo from the
 * loop's start while jackout_play(1) holds. */
MIXCORE_API void jackout_follow(int32_t follow_transport, int32_t keep_looping_when_stopped);
MIXCORE_API void jackout_play(int32_t play);
/* Fills status; returns status->open. */
MIXCORE_API int32_t jackout_status(mixcore_jack_status* status);
/* Why the last jackout_open failed ("" when it did not). */
MIXCORE_API const char* jackout_error(void);

#ifdef __cplusplus
}
#endif

#endif /* MIXCORE_H */
