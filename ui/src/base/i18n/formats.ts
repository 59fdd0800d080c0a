// Values inside texts, in the reader's language.

/** The text with each "{name}" replaced by its value; names without a value stay as they are. */
export function fill(text: string, values: Readonly<Record<string, string | number>>): string {
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => (Object.hasOwn(values, name) ? String(values[name]) : whole));
}

/** BCP 47 tag of a language code: English for anything but Russian. */
export const numberLocale = (locale: string): string => (locale === 'ru' ? 'ru-RU' : 'en-US');

/** A number grouped and with the decimal mark of the language: "1,234.5" or "1 234,5". */
export function formatNumberIn(locale: string, value: number, options: Intl.NumberFormatOptions = {}): string {
  return new Intl.NumberFormat(numberLocale(locale), options).format(value);
}

/** A number with exactly `decimals` decimals in the language's form. */
export function formatFixedIn(locale: string, value: number, decimals: number): string {
  return formatNumberIn(locale, value, { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
}
