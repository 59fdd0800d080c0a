import { spawn } from 'node:child_process';
import { SAMPLE_RATE } from './synth.ts';

/** Ogg Vorbis through Debian's ffmpeg; the raw samples go in on stdin. */
export function encodeOgg(samples: Float32Array, outFile: string, title: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const ffmpeg = spawn(
      'ffmpeg',
      [
        '-hide_banner', '-loglevel', 'error', '-y',
        '-f', 'f32le', '-ar', String(SAMPLE_RATE), '-ac', '1', '-i', 'pipe:0',
        '-c:a', 'libvorbis', '-q:a', '3',
        '-metadata', `title=${title}`, '-metadata', 'artist=Tapquarry',
        // Fixed container serials and no encoder tag keep the bytes identical between builds.
        '-fflags', '+bitexact', '-flags:a', '+bitexact', '-serial_offset', '7',
        outFile,
      ],
      { stdio: ['pipe', 'ignore', 'pipe'] },
    );
    let errors = '';
    ffmpeg.stderr.on('data', (chunk: Buffer) => (errors += chunk.toString()));
    ffmpeg.on('error', reject);
    ffmpeg.on('close', (code) => (code === 0 ? resolve() : reject(new Error(`ffmpeg exited ${code}: ${errors}`))));
    ffmpeg.stdin.end(Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength));
  });
}
