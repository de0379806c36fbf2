#!/usr/bin/env python3
"""video_frame_match.py VIDEO K FRAME.png: how far frame K of VIDEO, decoded
by ffmpeg to RGB, is from the 320 x 200 picture FRAME.png enlarged to the
video's size in sharp blocks (output column x shows picture column
x * 320 // width, and so for rows). Prints the mean and the largest
difference of a colour channel and the share of channel values more than 48
apart, a change that no codec's error makes on its own, e.g. "0.000 0 0.0000"."""
import json
import subprocess
import sys


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def main():
    video, k, frame = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    stream = json.loads(run("ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                            "stream=width,height", "-of", "json", video))["streams"][0]
    width, height = stream["width"], stream["height"]
    decoded = run("ffmpeg", "-v", "error", "-i", video, "-vf", f"select=eq(n\\,{k})", "-frames:v", "1",
                  "-f", "rawvideo", "-pix_fmt", "rgb24", "-")
    if len(decoded) != width * height * 3:
        sys.exit(f"video_frame_match: frame {k} of {video} did not decode ({len(decoded)} bytes)")
    picture = run("convert", frame, "-depth", "8", "rgb:-")
    if len(picture) != 320 * 200 * 3:
        sys.exit(f"video_frame_match: {frame} is not 320 x 200")
    columns = [x * 320 // width for x in range(width)]
    total = largest = far = 0
    for y in range(height):
        source = picture[(y * 200 // height) * 960:][:960]
        expected = b"".join(source[3 * c:3 * c + 3] for c in columns)
        row = decoded[y * width * 3:(y + 1) * width * 3]
        if row == expected:
            continue
        differences = [abs(a - b) for a, b in zip(row, expected)]
        total += sum(differences)
        largest = max(largest, max(differences))
        far += sum(d > 48 for d in differences)
    values = width * height * 3
    print(f"{total / values:.3f} {largest} {far / values:.4f}")


main()
