import { Component, type ErrorInfo, type ReactNode } from 'react';

interface Props {
  children: ReactNode;
  fallback?: ReactNode;
}

interface State {
  error: Error | null;
}

export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error('[ErrorBoundary]', error, info.componentStack);
  }

  private readonly retry = () => this.setState({ error: null });

  render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    if (this.props.fallback !== undefined) return this.props.fallback;
    return (
      <main className="screen">
        <div className="card error-card" role="alert">
          <div className="error-glyph" aria-hidden="true">
            💥
          </div>
          <h1 className="card-title">Something went wrong</h1>
          <p className="card-text">{error.message || 'Unknown error'}</p>
          <button type="button" className="btn btn-primary btn-block" onClick={this.retry}>
            Try again
          </button>
        </div>
      </main>
    );
  }
}
